/*
 * Checks where pictures come from and how the service addresses are made from the configuration.
 * An image path leads to the CDN until a file of that path lies in the storage folder, and to that
 * file afterwards. The address tests change the shared configuration, so they put its old values
 * back when they end.
 */
#include "core/ServiceConfiguration.h"
#include "support/TestStorage.h"
#include "utils/Configuration.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The image sources look into the storage folder, a temporary one.
class ServiceConfigurationTest : public testing::Test {
protected:
    // One storage serves the whole suite, so a file written by one test stays there for those
    // after it.
    static void SetUpTestSuite() { storage = new TestStorage; }
    static void TearDownTestSuite() { delete storage; }
    static inline TestStorage *storage = nullptr;
};

TEST_F(ServiceConfigurationTest, ImageSourcePrefersLocalFile) {
    const ServiceConfiguration config{.CDNIP = QStringLiteral("https://cdn.example.org")};
    // Has to be asked before the file is written below, as the same call then gives the local
    // address.
    EXPECT_EQ(config.getImageSource(QStringLiteral("img/x_3x.jpg")),
              QStringLiteral("https://cdn.example.org/img/x_3x.jpg"));
    QDir(storage->path()).mkpath(QStringLiteral("img"));
    QFile local(storage->file(QStringLiteral("img/x_3x.jpg")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("jpg");
    local.close();
    // The same config object now answers differently, so the file is looked up at the call and not
    // when the config is made.
    EXPECT_EQ(config.getImageSource(QStringLiteral("img/x_3x.jpg")),
              QUrl::fromLocalFile(local.fileName()).toString());
}

struct AddressCase {
    const char *name;
    // Lets GoogleTest print a case by its name instead of its raw bytes.
    friend std::ostream &operator<<(std::ostream &out, const AddressCase &c) {
        return out << c.name;
    }
    const char *contentHost;
    const char *cdn;
};

class ServiceAddressTest : public testing::TestWithParam<AddressCase> {
protected:
    void TearDown() override {
        Configuration::instance().setValue(ConfigKey::Domain, m_domain);
        Configuration::instance().setValue(ConfigKey::ContentHost, m_contentHost);
    }
    // Both members are read while the fixture is constructed, before the test body overwrites the
    // values. GoogleTest builds a new fixture for each case.
    const QString m_domain = Configuration::instance().value(ConfigKey::Domain);
    const QString m_contentHost = Configuration::instance().value(ConfigKey::ContentHost);
};

TEST_P(ServiceAddressTest, AddressesAreBuiltFromTheDomain) {
    Configuration::instance().setValue(ConfigKey::Domain, QStringLiteral("example.org"));
    Configuration::instance().setValue(ConfigKey::ContentHost,
                                       QString::fromLatin1(GetParam().contentHost));
    const auto config = ServiceConfiguration::fromBuild(Configuration::instance());
    EXPECT_EQ(config.ServerIP, QStringLiteral("https://example.org"));
    EXPECT_EQ(config.ServerURL, QStringLiteral("https://example.org/api"));
    EXPECT_EQ(config.CDNIP, QString::fromLatin1(GetParam().cdn));
}

// An empty content host gives the domain with "cdn." in front; a named one is taken as it stands,
// scheme included.
INSTANTIATE_TEST_SUITE_P(
    Hosts, ServiceAddressTest,
    testing::Values(AddressCase{"content_host_of_the_domain", "", "https://cdn.example.org"},
                    AddressCase{"content_host_named", "https://pictures.example.net",
                                "https://pictures.example.net"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
