#include "elements/Game.h"

#include "elements/screens/HomePanelScreen.h"
#include "elements/screens/InstalledItemPlayer.h"
#include "utils/Logging.h"

using namespace Qt::StringLiterals;

namespace {
const QString HomeFeed = u"homeFeed"_s;
}

Game::Game(std::unique_ptr<HomePanelScreen> home, QObject *parent)
    : QObject(parent)
    , m_home(std::move(home))
    , m_activeScreenID(HomeFeed) {}

Game::~Game() = default;

std::unique_ptr<Game> Game::create(const HomePanelScreen::Services &home,
                                   const Player::Services &player) {
    auto screen = std::make_unique<HomePanelScreen>(home);
    // The factory goes in before Game takes the screen, so a Game made here has a home screen that
    // can already make players.
    screen->setPlayerFactory(InstalledItemPlayer::factory(player));
    return std::make_unique<Game>(std::move(screen));
}

QList<Game::Tab> Game::tabList() {
    // Added against the reading direction, so the home tab would stand at the right-hand end.
    return {
        {u"myFeed"_s, tr("صفحه من"), u"my"_s},
        {u"downloadsFeed"_s, tr("دانلودها"), u"downloads"_s},
        {u"categoriesFeed"_s, tr("دسته\u200cها"), u"categories"_s},
        {HomeFeed, tr("خانه"), u"home"_s},
    };
}

QObject *Game::getActiveScreen() const {
    // The other tabs have no screen object behind them, so their IDs would give null.
    return m_activeScreenID == HomeFeed ? m_home.get() : nullptr;
}
