#include "TestDatabase.h"

#include "common/Error.h"

#include "service/ServiceSettings.h"
#include "service/SoapClient.h"
#include "service/TavroWSAsync.h"
#include "session/IniFile.h"
#include "session/Login.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tavro;

TEST(ServiceSettings, ReadFromSectionTavroWithDefaults)
{
    const struct
    {
        QByteArray ini;
        QString servidor;
        QString base;
        int tempoLimite;
        bool verificar;
        QString certificado;
        QString proxy = QString();
    } cases[] = {
        {"[GERAL]\nIBGE=3550308\n", QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("http://tavro.example"),
         120, false, QString()},
        {"[tavro]\nservidor=https://ws.example:8443/\nNAMESPACE=urn:op\ntempolimite=5\n",
         QStringLiteral("https://ws.example:8443/"), QStringLiteral("urn:op"), 5, false, QString()},
        {"[TAVRO]\nServidor=\nTempoLimite=0\n", QStringLiteral("http://127.0.0.1:8080"),
         QStringLiteral("http://tavro.example"), 120, false, QString()},
        {"[TAVRO]\nTempoLimite=dez\n", QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("http://tavro.example"),
         120, false, QString()},
        {"[TAVRO]\nVerificarCertificado=1\nCertificado= /etc/tavro/ws.pem \n", QStringLiteral("http://127.0.0.1:8080"),
         QStringLiteral("http://tavro.example"), 120, true, QStringLiteral("/etc/tavro/ws.pem")},
        {"[tavro]\nverificarcertificado=Sim\n", QStringLiteral("http://127.0.0.1:8080"),
         QStringLiteral("http://tavro.example"), 120, true, QString()},
        {"[TAVRO]\nVerificarCertificado=0\n", QStringLiteral("http://127.0.0.1:8080"),
         QStringLiteral("http://tavro.example"), 120, false, QString()},
        {"[TAVRO]\nVerificarCertificado=2\n", QStringLiteral("http://127.0.0.1:8080"),
         QStringLiteral("http://tavro.example"), 120, false, QString()},
        {"[tavro]\nproxy= http://ana:s%40nha@proxy.prefeitura:3128 \n", QStringLiteral("http://127.0.0.1:8080"),
         QStringLiteral("http://tavro.example"), 120, false, QString(),
         QStringLiteral("http://ana:s%40nha@proxy.prefeitura:3128")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    for (const auto &c : cases) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(c.ini);
        file.close();
        const ServiceSettings settings = readServiceSettings(IniFile(path));
        EXPECT_EQ(settings.Servidor, c.servidor) << c.ini.toStdString();
        EXPECT_EQ(settings.Namespace, c.base) << c.ini.toStdString();
        EXPECT_EQ(settings.TempoLimite, c.tempoLimite) << c.ini.toStdString();
        EXPECT_EQ(settings.VerificarCertificado, c.verificar) << c.ini.toStdString();
        EXPECT_EQ(settings.Certificado, c.certificado) << c.ini.toStdString();
        EXPECT_EQ(settings.Proxy, c.proxy) << c.ini.toStdString();
    }
}

TEST(ServiceSettings, ProxyOfARequestBySettingAndEnvironment)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("http_proxy"), QStringLiteral("http://web.proxy:3128"));
    environment.insert(QStringLiteral("HTTP_PROXY"), QStringLiteral("http://ignorado:1"));
    environment.insert(QStringLiteral("HTTPS_PROXY"), QStringLiteral("seguro.proxy:8080"));
    environment.insert(QStringLiteral("no_proxy"), QStringLiteral("localhost, .interna.gov.br,10.0.0.7"));
    const struct
    {
        const char *setting;
        const char *target;
        QString proxy; // empty: direct; "!": the setting is refused
    } cases[] = {
        {"", "https://ws.example/x", QString()},
        {"http://ana:s%40nha@proxy.prefeitura:3128", "https://ws.example/x",
         QStringLiteral("http://ana:s%40nha@proxy.prefeitura:3128")},
        {"sistema", "http://ws.example/x", QStringLiteral("http://web.proxy:3128")},
        {"Sistema", "https://ws.example/x", QStringLiteral("http://seguro.proxy:8080")},
        {"sistema", "https://ws.interna.gov.br/x", QString()},
        {"sistema", "https://interna.gov.br/x", QString()},
        {"sistema", "https://naointerna.gov.br/x", QStringLiteral("http://seguro.proxy:8080")},
        {"sistema", "http://10.0.0.7:8080/x", QString()},
        {"proxy.prefeitura:3128", "https://ws.example/x", QStringLiteral("!")},
        {"https://proxy.prefeitura:3128", "https://ws.example/x", QStringLiteral("!")},
        {"http://proxy.prefeitura", "https://ws.example/x", QStringLiteral("!")},
        {"http://ana:segredo@proxy.prefeitura:3128/caminho", "https://ws.example/x", QStringLiteral("!")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " -> " + c.target);
        try {
            EXPECT_EQ(
                proxyFor(QString::fromLatin1(c.setting), QUrl(QString::fromLatin1(c.target)), environment).toString(),
                c.proxy);
        } catch (const Error &error) {
            EXPECT_EQ(c.proxy, QStringLiteral("!")) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QStringLiteral("[TAVRO] Proxy"))) << error.message().toStdString();
            EXPECT_FALSE(error.message().contains(QStringLiteral("segredo"))) << error.message().toStdString();
        }
    }

    // Without the variables, "sistema" goes direct.
    EXPECT_TRUE(proxyFor(QStringLiteral("sistema"), QUrl(QStringLiteral("https://ws.example/x")), {}).isEmpty());
}

TEST(ServiceSettings, AddressesAndNamespaceFollowTheContractPaths)
{
    ServiceSettings settings;
    settings.Servidor = QStringLiteral("https://ws.example:8443/");
    settings.Namespace = QStringLiteral("urn:op");
    EXPECT_EQ(settings.wsdlLocation(),
              QStringLiteral("https://ws.example:8443/tavro-ws-service/TavroWSService/TavroWS?wsdl"));
    EXPECT_EQ(settings.asyncAddress(),
              QStringLiteral("https://ws.example:8443/tavro-ws-service/TavroWSService/TavroWSAsync"));
    EXPECT_EQ(settings.typesNamespace(), QStringLiteral("urn:op/tavro-ws/schemas/v1/TavroTypes"));

    // An empty address in WSDL mode is the default location, the same as passing it.
    HttpTransport transport;
    LoginValues login;
    SoapClient client(
        transport, settings, QString(), [] { return QDateTime(); }, login);
    GetTavroWSAsync(true, QStringLiteral("http://outro/x?wsdl"), client);
    EXPECT_EQ(client.WSDLLocation(), QStringLiteral("http://outro/x?wsdl"));
    GetTavroWSAsync(true, QString(), client);
    EXPECT_EQ(client.WSDLLocation(), settings.wsdlLocation());
    GetTavroWSAsync(false, QString(), client);
    EXPECT_EQ(client.WSDLLocation(), QString());
}
