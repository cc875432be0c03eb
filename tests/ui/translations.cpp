#include "AppText.h"
#include "Pelorin.h"
#include "core/DisplayMetrics.h"
#include "core/ItemTraits.h"
#include "elements/dialogs/ExitPanel.h"
#include "elements/dialogs/UpdatePanel.h"
#include "engine/assets/AssetManager.h"
#include "engine/ui/PopUpManager.h"
#include "support/TestStorage.h"
#include "support/ViewTestSupport.h"

#include <QFile>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString s(const char *text) {
    return QString::fromUtf8(text);
}

// The program's resources hold, beside the application's own translations, a test translation
// for Esperanto (tests/i18n/pelorin_eo.ts) that maps three texts to markers.
const QLocale Marked(QLocale::Esperanto);
const QLocale Persian(QLocale::Persian);

struct LanguageCase {
    const char *name;
    QLocale locale;
    bool found;
};

class TranslationFileTest : public testing::TestWithParam<LanguageCase> {
protected:
    void TearDown() override { AppText::loadTranslation(Persian); }
};

TEST_P(TranslationFileTest, TheStartFindsTheTranslationOfItsLanguageInTheResources) {
    EXPECT_EQ(AppText::loadTranslation(GetParam().locale), GetParam().found);
}

// Persian, the language of the texts, has nothing to translate.
INSTANTIATE_TEST_SUITE_P(Languages, TranslationFileTest,
                         testing::Values(LanguageCase{"Persian", Persian, false},
                                         LanguageCase{"Marked", Marked, true},
                                         LanguageCase{"German", QLocale(QLocale::German), false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TranslationFiles, TheApplicationCarriesItsTranslationSourceCompiled) {
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/i18n/pelorin_fa.qm")));
}

class TranslatedTextTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static TestStorage storage;
        ASSERT_TRUE(AppText::loadFont());
        assets = loadStageTextures(metrics.scaleFactor).release();
        ASSERT_NE(assets, nullptr);
    }
    static void TearDownTestSuite() {
        delete assets;
        assets = nullptr;
    }

    void SetUp() override {
        engine = makeViewEngine(assets, warnings, metrics);
        QString error;
        window = makeStageWindow(*engine, {}, &error);
        ASSERT_NE(window, nullptr) << error.toStdString();
    }

    void TearDown() override {
        PopUpManager::instance()->removeAllPopUps();
        closeStageWindow(window, engine, warnings);
        AppText::loadTranslation(Persian);
    }

    // The exit dialog's title and body as its view shows them.
    std::pair<QString, QString> exitDialogTexts() {
        ExitPanel panel;
        PopUpManager::instance()->addPopUp(&panel, ExitPanel::view());
        QQuickItem *stage = findItem(window->contentItem(), QStringLiteral("stage"));
        QQuickItem *title = findItem(stage, QStringLiteral("dialogTitle"));
        QQuickItem *body = findItem(stage, QStringLiteral("body"));
        std::pair<QString, QString> texts;
        if (title && body)
            texts = {title->property("label").toString(), body->property("label").toString()};
        PopUpManager::instance()->removeAllPopUps();
        return texts;
    }

    static inline const DisplayMetrics metrics = DisplayMetrics::compute(QSize(1080, 1920));
    static inline AssetManager *assets = nullptr;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QList<QQmlError> warnings;
};

TEST_F(TranslatedTextTest, ViewsAndControllersShowTheInstalledTranslation) {
    ASSERT_TRUE(AppText::loadTranslation(Marked));
    const auto [title, body] = exitDialogTexts();
    EXPECT_EQ(title, u"marker: goodbye");
    // A text the translation leaves out stays as written.
    EXPECT_EQ(body, s("پلورین هر شب یک قصه یا ترانه جدید داره، زودی به ما سر بزن!"));
    EXPECT_EQ(UpdatePanel(false).title(), u"marker: update");
    EXPECT_EQ(UpdatePanel(true).title(), s("بروزرسانی مهم"));
    EXPECT_EQ(ItemTraits::typeLabel(QStringLiteral("story")), u"marker: story");
}

TEST_F(TranslatedTextTest, PersianShowsTheTextsAsWritten) {
    ASSERT_TRUE(AppText::loadTranslation(Marked));
    AppText::loadTranslation(Persian);
    EXPECT_EQ(exitDialogTexts().first, s("خدانگهدار"));
    EXPECT_EQ(UpdatePanel(false).title(), s("بروزرسانی"));
    EXPECT_EQ(ItemTraits::typeLabel(QStringLiteral("story")), s("قصه"));
}

} // namespace
