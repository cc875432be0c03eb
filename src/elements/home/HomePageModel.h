#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

class EntryListModel;

// The home page's outer list, top first: the slider, and each chart's title bar followed by
// its row.
class HomePageModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(int count READ count NOTIFY countChanged FINAL)

public:
    enum class Kind { Slider, TitleBar, ChartRow };
    enum Role { KindRole = Qt::UserRole + 1, ChartIdRole, TitleRole, EntriesRole, StartAtEndRole };

    struct Row {
        Kind kind;
        QString chartid;
        QString title;
        // Rows and the slider only; owned by the model.
        QPointer<EntryListModel> entries;
        // The strip starts scrolled to its right-hand end.
        bool startAtEnd = false;
    };

    using QAbstractListModel::QAbstractListModel;
    ~HomePageModel() override;

    void append(Row row);
    void clear();
    int count() const { return int(m_rows.size()); }
    const Row &row(int index) const { return m_rows.at(index); }
    // The view's name of a kind: "slider", "titleBar" or "chartRow".
    static QString kindName(Kind kind);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    void deleteEntries();
    std::vector<Row> m_rows;
};
