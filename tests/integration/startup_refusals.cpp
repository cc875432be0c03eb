// The application and the development service started for real with what they must refuse: a
// settings line that holds a secret, a data folder that cannot hold the database, a data
// folder that another instance holds. Each ends at once with a message that names what is
// wrong, and never with a secret. And what they must not refuse: a lock left behind, a full
// disk.

#include "support/DevServer.h"
#include "support/SecretCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

struct ProgramRun {
    bool finished = false;
    int exitCode = -1;
    QString errors;
};

enum class Display { Offscreen, None };

ProgramRun runProgram(const QString &program, const QStringList &arguments,
                      Display display = Display::Offscreen) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (display == Display::Offscreen) {
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    } else {
        environment.remove(u"DISPLAY"_s);
        environment.remove(u"WAYLAND_DISPLAY"_s);
        environment.remove(u"QT_QPA_PLATFORM"_s);
    }
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    // A refusal ends the program before any window or request; a program still running
    // after this long has not refused.
    run.finished = process.waitForFinished(30000);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.exitCode = process.exitCode();
    run.errors =
        QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    return run;
}

QString application() {
    return QStringLiteral(PELORIN_BINARY_DIR "/bin/pelorin");
}

struct Program {
    const char *name;
    std::function<QStringList(const QString &configFile, const QString &folder)> command;
};

void PrintTo(const Program &p, std::ostream *os) {
    *os << p.name;
}

class SecretLineTest : public testing::TestWithParam<Program> {};

TEST_P(SecretLineTest, ASettingsLineWithoutEqualsIsRefusedWithoutItsSecret) {
    QTemporaryDir dir;
    const QString secret = secretLookingCredential();
    const QString config = dir.filePath(u"bad.conf"_s);
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("download_credential: ") + secret.toLatin1() + '\n');
    file.close();

    const QStringList command = GetParam().command(config, dir.path());
    const ProgramRun run = runProgram(command.first(), command.mid(1));
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(u"download_credential"_s)) << run.errors.toStdString();
    EXPECT_FALSE(leaksPartOf(run.errors, secret)) << "the message repeats the secret";
}

INSTANTIATE_TEST_SUITE_P(
    Programs, SecretLineTest,
    testing::Values(Program{"application",
                            [](const QString &config, const QString &folder) {
                                return QStringList{application(),   u"--config"_s, config,
                                                   u"--data-dir"_s, folder,        u"--offline"_s};
                            }},
                    Program{"development_service",
                            [](const QString &config, const QString &folder) {
                                return QStringList{QStringLiteral(PELORIN_DEVSERVER), u"--config"_s,
                                                   config, u"--catalogue"_s, folder};
                            }}),
    [](const testing::TestParamInfo<Program> &info) { return std::string(info.param.name); });

struct FolderCase {
    const char *name;
    // Makes the data folder to give (inside the temporary folder) and says what the message
    // must contain.
    std::function<QString(QTemporaryDir &)> prepare;
    QString reason;
};

void PrintTo(const FolderCase &c, std::ostream *os) {
    *os << c.name;
}

class DataFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(DataFolderTest, AnUnusableDataFolderStopsTheStartWithItsName) {
    QTemporaryDir dir;
    const QString folder = GetParam().prepare(dir);
    ASSERT_FALSE(folder.isEmpty());
    const ProgramRun run = runProgram(
        application(), {u"--data-dir"_s, folder, u"--offline"_s, u"--audio"_s, u"null"_s});
    ASSERT_TRUE(run.finished) << "the application started on " << folder.toStdString();
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(folder)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(GetParam().reason)) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(folder + u"/db"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, DataFolderTest,
    testing::Values(FolderCase{"a_file",
                               [](QTemporaryDir &dir) {
                                   QFile file(dir.filePath(u"data"_s));
                                   return file.open(QIODevice::WriteOnly) ? file.fileName()
                                                                          : QString();
                               },
                               u"is not a folder"_s},
                    // Not writable even for the superuser.
                    FolderCase{"unwritable", [](QTemporaryDir &) { return u"/proc/self"_s; },
                               u"not writable"_s},
                    FolderCase{"cannot_be_created",
                               [](QTemporaryDir &) { return u"/proc/self/pelorin"_s; },
                               u"cannot be created"_s}),
    [](const testing::TestParamInfo<FolderCase> &info) { return std::string(info.param.name); });

TEST(SecondInstance, IsRefusedAndTheDatabaseIsLeftAlone) {
    QTemporaryDir dir;
    // The first instance's lock, held by this process.
    QLockFile first(dir.filePath(u"db.lock"_s));
    ASSERT_TRUE(first.tryLock(0));
    QFile database(dir.filePath(u"db"_s));
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.write("kept as it is");
    database.close();

    const ProgramRun run = runProgram(
        application(), {u"--data-dir"_s, dir.path(), u"--offline"_s, u"--audio"_s, u"null"_s});
    ASSERT_TRUE(run.finished);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(u"in use by another Pelorin"_s)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(dir.path())) << run.errors.toStdString();
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_EQ(database.readAll(), "kept as it is");
}

// A run that must get past the start: it is ended as soon as the main scene shows.
struct StartedRun {
    bool shown = false;
    qint64 pid = 0;
    QString errors;
};

// Limits the size of every file the program writes: past it each write fails with the system's
// reason, as on a full disk, without a mount or any privilege.
std::function<void()> fileSizeLimit(rlim_t bytes) {
    return [bytes] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
}

StartedRun startUntilShown(const QString &folder, std::function<void()> childSetup = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    process.setProcessEnvironment(environment);
    if (childSetup)
        process.setChildProcessModifier(childSetup);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(application(),
                  {u"--data-dir"_s, folder, u"--offline"_s, u"--audio"_s, u"null"_s});
    StartedRun run;
    run.pid = process.processId();
    const QByteArray shown = "showing scene \"Game\"";
    QByteArray output;
    // A start that has not shown the main scene by then has stopped somewhere.
    while (!output.contains(shown) && process.waitForReadyRead(30000))
        output += process.readAll();
    run.shown = output.contains(shown);
    process.kill();
    process.waitForFinished();
    run.errors = QString::fromUtf8(output + process.readAll());
    return run;
}

struct StaleLock {
    const char *name;
    // Leaves at the lock's place what a crash, a full disk or an ended process leaves.
    std::function<bool(const QString &lockPath)> leave;
};

void PrintTo(const StaleLock &c, std::ostream *os) {
    *os << c.name;
}

bool writeLock(const QString &path, const QByteArray &content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class StaleLockTest : public testing::TestWithParam<StaleLock> {};

TEST_P(StaleLockTest, IsTakenOverAndTheApplicationStarts) {
    QTemporaryDir dir;
    const QString lockPath = dir.filePath(u"db.lock"_s);
    ASSERT_TRUE(GetParam().leave(lockPath));

    const StartedRun run = startUntilShown(dir.path());
    EXPECT_TRUE(run.shown) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(u"in use by another Pelorin"_s)) << run.errors.toStdString();
    // The lock now names the process that took it over.
    QFile lock(lockPath);
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readLine().trimmed().toLongLong(), run.pid);
}

qint64 endedProcess() {
    QProcess process;
    process.start(u"true"_s, {});
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StaleLockTest,
    testing::Values(
        StaleLock{"empty", [](const QString &path) { return writeLock(path, {}); }},
        StaleLock{"garbage",
                  [](const QString &path) { return writeLock(path, "\x01\xff\x80not a lock"); }},
        StaleLock{"folder", [](const QString &path) { return QDir().mkpath(path + u"/inside"_s); }},
        StaleLock{"ended_process",
                  [](const QString &path) {
                      return writeLock(path, QByteArray::number(endedProcess()) + "\nPelorin\n" +
                                                 QSysInfo::machineHostName().toUtf8() + '\n');
                  }},
        // A live process that holds no lock: the number alone does not hold the folder.
        StaleLock{"live_process_not_holding_it",
                  [](const QString &path) {
                      return writeLock(path,
                                       QByteArray::number(QCoreApplication::applicationPid()) +
                                           "\nPelorin\n");
                  }}),
    [](const testing::TestParamInfo<StaleLock> &info) { return std::string(info.param.name); });

TEST(SecondInstance, ARunningApplicationKeepsTheFolder) {
    QTemporaryDir dir;
    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(application(),
                {u"--data-dir"_s, dir.path(), u"--offline"_s, u"--audio"_s, u"null"_s});
    QByteArray output;
    while (!output.contains("showing scene") && first.waitForReadyRead(30000))
        output += first.readAll();
    ASSERT_TRUE(output.contains("showing scene")) << output.toStdString();

    const qint64 firstPid = first.processId();
    const ProgramRun second = runProgram(
        application(), {u"--data-dir"_s, dir.path(), u"--offline"_s, u"--audio"_s, u"null"_s});
    first.kill();
    first.waitForFinished();
    ASSERT_TRUE(second.finished);
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(second.errors.contains(u"in use by another Pelorin (process %1)"_s.arg(firstPid)))
        << second.errors.toStdString();
}

// A full phone still starts and shows what it has; the write that fails says why.
TEST(FullDisk, TheApplicationStartsAndSaysWhyNothingNewIsKept) {
    QTemporaryDir dir;
    // A first start makes the database; the second finds no room for a single new byte.
    ASSERT_TRUE(startUntilShown(dir.path()).shown);
    QFile database(dir.filePath(u"db"_s));
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    const QByteArray before = database.readAll();
    database.close();

    const StartedRun run = startUntilShown(dir.path(), fileSizeLimit(0));
    EXPECT_TRUE(run.shown) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(u"not writable"_s)) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(u"File too large"_s)) << run.errors.toStdString();
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_EQ(database.readAll(), before);
}

// The usage is an answer, not a start: no window, no data folder, where no display exists.
TEST(Usage, IsPrintedAndTheProgramEndsWithoutADisplay) {
    for (const QString &option : {u"--help"_s, u"-h"_s}) {
        QTemporaryDir dir;
        const QString dataDir = dir.filePath(u"data"_s);
        const ProgramRun run =
            runProgram(application(), {option, u"--data-dir"_s, dataDir}, Display::None);
        ASSERT_TRUE(run.finished) << option.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(u"--play <DIR>"_s)) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(u"--check <DIR>"_s)) << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dataDir));
    }
}

} // namespace
