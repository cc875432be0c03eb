#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Database;

// The flags and settings that screens share, each with a change signal: those kept in the
// settings table are read from the database at construction and written back by their setters;
// the others last for the run. Nothing is stored or announced when a value does not change.
class AppSettings : public QObject {
    Q_OBJECT
    // Sound on; drives the global volume. Stored as "sound".
    Q_PROPERTY(bool sound READ sound WRITE setSound NOTIFY soundChanged)
    // Replay content when it ends. Stored as "repeat".
    Q_PROPERTY(bool repeat READ repeat WRITE setRepeat NOTIFY repeatChanged)
    // The like-and-rate dialog may still be offered; "rated" stored as "true" clears it.
    Q_PROPERTY(bool offerRate READ offerRate WRITE setOfferRate NOTIFY offerRateChanged)
    // Animate the Instagram buttons. Stored as "followed", its opposite.
    Q_PROPERTY(bool offerInstagram READ offerInstagram WRITE setOfferInstagram NOTIFY
                   offerInstagramChanged)
    // False while the sleep timer has released the screen.
    Q_PROPERTY(bool keepWake READ keepWake WRITE setKeepWake NOTIFY keepWakeChanged)
    // The player's child lock.
    Q_PROPERTY(bool childLock READ childLock WRITE setChildLock NOTIFY childLockChanged)
    // True while the player shows loaded content.
    Q_PROPERTY(bool inPlayer READ inPlayer WRITE setInPlayer NOTIFY inPlayerChanged)
    // The server's clock (Unix seconds) at the last login: the first field of "lastlogintime",
    // which the login stores itself.
    Q_PROPERTY(qint64 now READ now WRITE setNow NOTIFY nowChanged)
    // The hint sections not yet shown, joined by ";". Stored as "tutor".
    Q_PROPERTY(
        QString tutorSections READ tutorSections WRITE setTutorSections NOTIFY tutorSectionsChanged)

public:
    // Sets the global volume (1 with sound on, 0 without).
    using VolumeControl = std::function<void(double volume)>;

    // Reads the stored settings; a setting that is absent keeps the initial value. A stored
    // "sound" sets the volume through `volume`, and so does every change of sound.
    explicit AppSettings(Database &db, VolumeControl volume = {}, QObject *parent = nullptr);

    static QString defaultTutorSections();
    // Reads the server time from a "lastlogintime" value: its first ";"-separated field.
    static qint64 serverTimeFrom(const QString &lastLoginTime);

    bool sound() const { return m_sound; }
    bool repeat() const { return m_repeat; }
    bool offerRate() const { return m_offerRate; }
    bool offerInstagram() const { return m_offerInstagram; }
    bool keepWake() const { return m_keepWake; }
    bool childLock() const { return m_childLock; }
    bool inPlayer() const { return m_inPlayer; }
    qint64 now() const { return m_now; }
    QString tutorSections() const { return m_tutor; }

    void setSound(bool on);
    void setRepeat(bool on);
    // For this run only: the like dialog shown after playback.
    void setOfferRate(bool offer);
    // The user answered the like dialog: no offer again, in this run or a later one.
    void setRated();
    void setOfferInstagram(bool offer);
    void setKeepWake(bool keep);
    void setChildLock(bool locked);
    void setInPlayer(bool inPlayer);
    void setNow(qint64 seconds);
    void setTutorSections(const QString &sections);

    // A section is due while it occurs in the sections text.
    bool needTutor(const QString &section) const;
    // Removes the section with one neighbouring ";" and stores the text, changed or not.
    void disableTutor(const QString &section);

Q_SIGNALS:
    void soundChanged();
    void repeatChanged();
    void offerRateChanged();
    void offerInstagramChanged();
    void keepWakeChanged();
    void childLockChanged();
    void inPlayerChanged();
    void nowChanged();
    void tutorSectionsChanged();

private:
    void load();
    void store(const char *key, const QString &value);
    void applyVolume();

    Database &m_db;
    VolumeControl m_volume;
    bool m_sound = true;
    bool m_repeat = true;
    bool m_offerRate = true;
    bool m_offerInstagram = true;
    bool m_keepWake = true;
    bool m_childLock = false;
    bool m_inPlayer = false;
    qint64 m_now = 0;
    QString m_tutor = defaultTutorSections();
};
