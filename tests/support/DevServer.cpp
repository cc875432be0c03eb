#include "support/DevServer.h"

#include "utils/Configuration.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslCertificate>

#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// Only a guard against a service that hangs on start; a healthy one prints its line in
// milliseconds, and the wait ends as soon as it does.
constexpr int StartGuardMs = 60000;

} // namespace

DevServer::DevServer(QString catalogueDir, QStringList extraArguments)
    : m_catalogueDir(std::move(catalogueDir))
    , m_extraArguments(std::move(extraArguments)) {
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
}

DevServer::~DevServer() {
    stop();
}

bool DevServer::start(QString *error) {
#ifdef PELORIN_DEVSERVER
    if (!m_records.isValid()) {
        *error = u"cannot create a temporary folder"_s;
        return false;
    }
    QStringList arguments{u"--port"_s,       u"0"_s,      u"--catalogue"_s, m_catalogueDir,
                          u"--record-dir"_s, recordDir(), u"--log"_s,       logFile()};
    arguments += m_extraArguments;
    m_process.start(QStringLiteral(PELORIN_DEVSERVER), arguments);
    if (!m_process.waitForStarted()) {
        *error = u"cannot start the development service: "_s + m_process.errorString();
        return false;
    }
    static const QRegularExpression listening(u"^listening on https://127\\.0\\.0\\.1:(\\d+)$"_s);
    const QDeadlineTimer guard(StartGuardMs);
    while (!guard.hasExpired()) {
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const auto match = listening.match(line);
            if (match.hasMatch()) {
                m_port = static_cast<quint16>(match.captured(1).toUInt());
                return true;
            }
        }
        if (m_process.state() != QProcess::Running) {
            *error = u"the development service ended: "_s +
                     QString::fromUtf8(m_process.readAllStandardError()).trimmed();
            return false;
        }
        m_process.waitForReadyRead(static_cast<int>(guard.remainingTime()));
    }
    *error = u"the development service did not report its port"_s;
    stop();
    return false;
#else
    *error = u"the development service was not built"_s;
    return false;
#endif
}

void DevServer::stop() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    setStalled(false);
    m_process.terminate();
    if (!m_process.waitForFinished()) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void DevServer::setStalled(bool stalled) {
    if (m_process.state() != QProcess::Running || stalled == m_stalled)
        return;
    m_stalled = stalled;
    ::kill(pid_t(m_process.processId()), stalled ? SIGSTOP : SIGCONT);
}

void DevServer::abort() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    m_process.waitForFinished();
    m_stalled = false;
}

QUrl DevServer::baseUrl() const {
    return QUrl(u"https://127.0.0.1:"_s + QString::number(m_port));
}

QUrl DevServer::localhostUrl() const {
    return QUrl(u"https://"_s + domain());
}

QString DevServer::domain() const {
    return u"localhost:"_s + QString::number(m_port);
}

void DevServer::configureApplication() const {
    Configuration::instance().setValue(ConfigKey::Domain, domain());
    Configuration::instance().setValue(ConfigKey::ContentHost, localhostUrl().toString());
    Configuration::instance().setValue(ConfigKey::CaFile, caFile());
}

QString DevServer::logFile() const {
    return m_records.filePath(u"requests.log"_s);
}

QString DevServer::caFile() {
    return QStringLiteral(PELORIN_BINARY_DIR "/devcert/ca.pem");
}

QSslConfiguration DevServer::sslConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(QSslCertificate::fromPath(caFile()));
    return configuration;
}

DevServer::Reply DevServer::get(const QString &pathAndQuery, const Headers &headers) const {
    QNetworkAccessManager manager;
    QUrl url = baseUrl();
    const qsizetype question = pathAndQuery.indexOf(u'?');
    // The path goes in encoded as given, so that a test can send "%2F" or ".." unchanged.
    url.setPath(question < 0 ? pathAndQuery : pathAndQuery.left(question), QUrl::StrictMode);
    if (question >= 0)
        url.setQuery(pathAndQuery.mid(question + 1), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setSslConfiguration(sslConfiguration());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();

    Reply answer;
    answer.error = reply->error();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        answer.headers.insert(name.toLower(), value);
    answer.body = reply->readAll();
    reply->deleteLater();
    return answer;
}
