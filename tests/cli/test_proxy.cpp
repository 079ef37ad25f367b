// tavro-cli transmitir through a real HTTP proxy (Debian's tinyproxy) started by the test on
// 127.0.0.1, with and without its Basic login.
#include "CliFixture.h"

#include "service/ErrorHint.h"
#include "service/ServiceSettings.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

using namespace tavro::test;

namespace {

// tinyproxy in the foreground on a free local port, its configuration and log in `folder`;
// with a `user`, only requests carrying that login pass. Tunnels (CONNECT) may reach `tlsPort`.
class TinyProxy
{
public:
    TinyProxy(const QString &folder, const QString &user, const QString &password, quint16 tlsPort)
        : m_port(unusedPort())
        , m_log(folder + QStringLiteral("/tinyproxy.log"))
    {
        const QString config = folder + QStringLiteral("/tinyproxy.conf");
        QFile file(config);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 60\nLogFile \"%2\"\nLogLevel Connect\n"
                                  "MaxClients 20\nAllow 127.0.0.1\nConnectPort %3\n")
                       .arg(m_port)
                       .arg(m_log)
                       .arg(tlsPort)
                       .toUtf8());
        if (!user.isEmpty())
            file.write(QStringLiteral("BasicAuth %1 %2\n").arg(user, password).toUtf8());
        file.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), config});
        for (int attempt = 0; attempt < 100 && !listening(); ++attempt)
            QThread::msleep(50);
    }
    ~TinyProxy()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    quint16 port() const { return m_port; }
    // The requests the proxy logged: "GET http://...", "CONNECT 127.0.0.1:N", ...
    QStringList requests() const
    {
        QFile file(m_log);
        file.open(QIODevice::ReadOnly);
        QStringList lines;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const qsizetype at = line.indexOf("Request (file descriptor");
            if (at >= 0)
                lines << QString::fromUtf8(line.mid(line.indexOf("): ", at) + 3)).section(QLatin1Char(' '), 0, 1);
        }
        return lines;
    }

private:
    bool listening() const
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        return probe.waitForConnected(100);
    }

    quint16 m_port;
    QString m_log;
    QProcess m_process;
};

struct ProxyCase
{
    const char *name;
    bool tls;
    QString user;       // the proxy's Basic login, for ana with the password "s3gredo"
    QString setting;    // [TAVRO] Proxy, PORT standing for the proxy's port
    QString httpsProxy; // https_proxy of the environment, PORT as above
    bool reachable = true;
    QString hint = QString(); // empty: the run succeeds
};

void PrintTo(const ProxyCase &c, std::ostream *os)
{
    *os << c.name;
}

class CliProxy : public CliFollowup, public ::testing::WithParamInterface<ProxyCase>
{
protected:
    // transmitir of two stock batches with `proxy` as [TAVRO] Proxy and `httpsProxy` in the environment.
    CliRun transmit(const QString &proxy, const QString &httpsProxy)
    {
        addConfigKeys({QStringLiteral("Proxy=") + proxy});
        QProcessEnvironment env = Cli::environment(Password);
        if (!httpsProxy.isEmpty())
            env.insert(QStringLiteral("https_proxy"), httpsProxy);
        return exec(cliPath(),
                    {"--config", configPath(), "--usuario", "FARMACIA", "transmitir", "estoque", "--dia", "31/01/2019",
                     "--lote", "5", "--vezes", "2"},
                    env);
    }
    QString marked() const
    {
        return fixture.scalar(QStringLiteral("select count(*) from conciliacao where TavroSituacao is not null"));
    }
};

} // namespace

// Over http the proxy forwards each request; over https it opens one tunnel (CONNECT) for the
// run. The proxy's log shows the calls, which the substitute answered. A proxy that refuses the
// login or cannot be reached stops the run before anything is sent, with the network's text
// and a plain line for the clerk, and nothing is marked.
TEST_P(CliProxy, TransmitThroughTheProxy)
{
    const ProxyCase &c = GetParam();
    startSim(c.tls ? QStringList{QStringLiteral("--tls")} : QStringList{});
    if (c.tls)
        useService(localOrigin(sim->port(), QStringLiteral("https")));
    TinyProxy proxy(fixture.folder(), c.user, QStringLiteral("s3gredo"), sim->port());
    const QString port = QString::number(c.reachable ? proxy.port() : unusedPort());
    const CliRun r = transmit(QString(c.setting).replace(QLatin1String("PORT"), port),
                              QString(c.httpsProxy).replace(QLatin1String("PORT"), port));

    if (!c.hint.isEmpty()) {
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1Char('\n') + c.hint + QLatin1Char('\n'))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("errada"))) << r.err.toStdString();
        EXPECT_EQ(marked(), "0");
        EXPECT_EQ(
            fixture.scalar(QStringLiteral("select count(*) from TavroProtocolos where Situacao <> 'Não enviado'")),
            "0");
        EXPECT_EQ(sim->requests(), QStringList());
        return;
    }
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines().mid(0, 2), (QStringList{"transmitido", "transmitido"}));
    EXPECT_EQ(marked(), "9");
    const QString origin = QStringLiteral("127.0.0.1:%1").arg(sim->port());
    const QString get = QStringLiteral("GET http://") + origin + tavro::ServiceSettings::WsdlPath + "?wsdl";
    const QString post = QStringLiteral("POST http://") + origin + tavro::ServiceSettings::AsyncPath;
    const QStringList expected = c.tls ? QStringList{QStringLiteral("CONNECT ") + origin}
                                       : QStringList{get, post, get, post};
    EXPECT_EQ(proxy.requests(), expected);
    EXPECT_EQ(sim->requests().filter(QRegularExpression(QStringLiteral("^POST "))).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, CliProxy,
    ::testing::Values(
        ProxyCase{"HttpWithoutLogin", false, QString(), QStringLiteral("http://127.0.0.1:PORT"), QString()},
        ProxyCase{"HttpsWithLogin", true, QStringLiteral("ana"), QStringLiteral("http://ana:s3gredo@127.0.0.1:PORT"),
                  QString()},
        ProxyCase{"HttpsFromTheEnvironment", true, QString(), QStringLiteral("sistema"),
                  QStringLiteral("http://127.0.0.1:PORT")},
        ProxyCase{"WrongPasswordHttp", false, QStringLiteral("ana"), QStringLiteral("http://ana:errada@127.0.0.1:PORT"),
                  QString(), true, tavro::ErrorHint::ProxyRecusado},
        ProxyCase{"WrongPasswordHttps", true, QStringLiteral("ana"), QStringLiteral("http://ana:errada@127.0.0.1:PORT"),
                  QString(), true, tavro::ErrorHint::ProxyRecusado},
        ProxyCase{"Unreachable", false, QString(), QStringLiteral("http://127.0.0.1:PORT"), QString(), false,
                  tavro::ErrorHint::ProxyInacessivel}),
    [](const ::testing::TestParamInfo<ProxyCase> &info) { return std::string(info.param.name); });
