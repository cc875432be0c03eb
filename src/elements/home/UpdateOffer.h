#pragma once

#include <QObject>

#include <optional>

class Bazaar;
class Database;
class PopUpManager;
class UpdatePanel;

// The update check of every build of the home page: a newer version that the login stored is
// offered in the update dialog, in its forced form when the service forces it, unless the user
// declined that version before. Agreeing opens the application's store page and leaves;
// declining stores the version as ignored, and the rows are built.
class UpdateOffer : public QObject {
    Q_OBJECT

public:
    // `runningVersion`: the application's version code.
    UpdateOffer(Database &db, Bazaar &bazaar, PopUpManager &popUps, int runningVersion,
                QObject *parent = nullptr);

    // Whether a newer version waits to be offered.
    bool isDue() const { return dueForm().has_value(); }
    // Opens the dialog when an update is due, and says whether it did.
    bool offer();
    // The back key over the dialog answers it, so that the home screen is never left empty:
    // the optional form declines, the forced form leaves.
    void answerBack(UpdatePanel *panel);

Q_SIGNALS:
    // The user declined the offered version; its dialog has gone.
    void declined();

private:
    // Whether the due offer is the forced one; none when nothing is due.
    std::optional<bool> dueForm() const;
    void decline(UpdatePanel *panel);

    Database &m_db;
    Bazaar &m_bazaar;
    PopUpManager &m_popUps;
    const int m_runningVersion;
};
