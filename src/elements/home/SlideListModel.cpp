#include "elements/home/SlideListModel.h"

SlideListModel::SlideListModel(Picture picture, QObject *parent)
    : EntryListModel(parent)
    , m_picture(std::move(picture)) {}

QVariant SlideListModel::data(const QModelIndex &index, int role) const {
    if (role != PictureRole || !index.isValid() || index.row() >= count())
        return EntryListModel::data(index, role);
    const QString &itemid = itemids().at(index.row());
    auto cached = m_pictures.constFind(itemid);
    if (cached == m_pictures.constEnd())
        cached = m_pictures.insert(itemid, m_picture(itemid));
    return *cached;
}

QHash<int, QByteArray> SlideListModel::roleNames() const {
    QHash<int, QByteArray> names = EntryListModel::roleNames();
    names.insert(PictureRole, "picture");
    return names;
}
