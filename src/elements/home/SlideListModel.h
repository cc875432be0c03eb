#pragma once

#include "elements/home/EntryListModel.h"

#include <QHash>

#include <functional>

// The slider's slides: the item id and the slide's picture, whose source is asked for the first
// time a view shows it and kept.
class SlideListModel : public EntryListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by C++")

public:
    enum Role { PictureRole = FirstOwnRole };
    using Picture = std::function<QString(const QString &itemid)>;

    explicit SlideListModel(Picture picture, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    Picture m_picture;
    mutable QHash<QString, QString> m_pictures;
};
