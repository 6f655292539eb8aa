/*
 * Rates seven achievements from the game's running totals and lets the player claim gems for the
 * stars reached. SetUp builds one tile per key from the record of claimed stars, runs the checks
 * once and ties them to game events. A check turns its measure into 0 to 3 stars and hands them to
 * gain, which updates the tile and raises the event that shows or hides the sign for unclaimed
 * stars. Claiming goes through the server, and the tile's used stars move only after a successful
 * reply. The list and the seven slots point to the same tiles, so both are emptied together.
 */
#include "competitive/AchievementManager.h"

#include <algorithm>
#include <cstdlib>

#include "base/Building.h"
#include "base/FundManager.h"
#include "base/GemManager.h"
#include "base/OilManager.h"
#include "base/StructureManager.h"
#include "base/UserManager.h"
#include "competitive/AchievementTable.h"
#include "competitive/GemReplies.h"
#include "competitive/GemSheet.h"
#include "core/Comm.h"
#include "core/EventManager.h"
#include "core/HHelper.h"
#include "core/IArg.h"
#include "core/Lang.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Text.h"

namespace {

constexpr const char* kTag = "achievements";
constexpr const char* kBackOn = "Tile_Item_back_On.png";
constexpr const char* kBackOff = "Tile_Item_back_Off.png";
const eng::Color4B kOutline{0, 0, 0, 255};

// Takes the size of the number and ignores its sign, then caps it: -2 gives 2 and 7 gives 3.
int clampStars(int stars) {
    return std::min(std::abs(stars), 3);
}

// 1, 2 or 3 stars at the thresholds, 0 below the first.
int starsAt(long long measure, long long one, long long two, long long three) {
    // Tested from the top down, so the first match is the highest. Thresholds are inclusive: with
    // 10000, 50000 and 500000, a measure of 50000 gives 2 and 49999 gives 1.
    if (measure >= three) return 3;
    if (measure >= two) return 2;
    if (measure >= one) return 1;
    return 0;
}

eng::ui::Widget* named(eng::Node* display, const char* name) {
    return eng::ui::LayoutReader::find(display, name);
}

}  // namespace

// ---- The tile ------------------------------------------------------------------

TileItemAchievement::TileItemAchievement(std::string title, std::string baseName, int gainedStar,
                                         int usedStar, std::string starOnImage, std::string starOffImage,
                                         std::string diamondIcon, const rapidjson::Value* entry)
    : TileItem(std::move(title)),
      entry_(entry),
      baseName_(std::move(baseName)),
      self_(std::make_shared<TileItemAchievement*>(this)) {
    // SetUsedStar reads entry_, which the initializer list has set by now. self_ holds the tile's
    // own address and dies with the tile, so a callback that keeps a weak pointer to it can tell
    // whether the tile still exists.
    SetGainedStar(gainedStar);
    SetUsedStar(usedStar);
    starOnImage_ = std::move(starOnImage);
    starOffImage_ = std::move(starOffImage);
    diamondIcon_ = std::move(diamondIcon);
}

TileItemAchievement::~TileItemAchievement() = default;

void TileItemAchievement::SetGainedStar(int stars) {
    gainedStar_ = clampStars(stars);
}

// Reward and description belong to the next star to claim, not the last one claimed: with 1 used
// they are those of level 2, and with 3 used they stay at level 3. The display is not touched, so
// callers refresh it themselves.
void TileItemAchievement::SetUsedStar(int stars) {
    usedStar_ = clampStars(stars);
    const int level = std::min(usedStar_ + 1, 3);
    reward_ = achievementtable::reward(entry_, level);
    description_ = achievementtable::description(entry_, level, Lang::langKey);
}

// Returns false with display_ unset when the layout is missing. RefreshDisplay comes last because
// it does nothing until display_ is set.
bool TileItemAchievement::MakeDisplayObjects(eng::Size, int) {
    loadGemSheet();
    eng::ui::Widget* root = eng::ui::LayoutReader::read(kLayout);
    if (!root) {
        eng::Log::error(kTag, std::string("the tile layout ") + kLayout + " is missing");
        return false;
    }
    display_ = root;
    boundingBoxSize_ = root->contentSize();
    if (auto* descriptionLabel = dynamic_cast<eng::ui::Text*>(named(root, "_descriptionLabel")))
        descriptionLabel->setFontName(Lang::TEXT_FONT);
    eng::ui::Widget* background = named(root, "_bgSprite");
    if (background) background->setScaleX(0.9f);
    touchArea_ = background;
    // The root is left untouchable: a touchable root would claim every touch
    // before the claim button under the finger sees it.
    root->setScale(kTileScale);
    // The gem picture and the price take no touches themselves, so they don't hold back a tap
    // meant for the button.
    for (const char* passive : {"_diamondImage", "_priceLabel"})
        if (eng::ui::Widget* widget = named(root, passive)) widget->setTouchEnabled(false);
    if (eng::ui::Widget* button = named(root, "_button")) {
        // The callback holds only a weak pointer, so a click that arrives after the tile was
        // deleted does nothing.
        button->setClickCallback([weak = std::weak_ptr<TileItemAchievement*>(self_)](eng::ui::Widget*) {
            if (auto alive = weak.lock()) (*alive)->Claim();
        });
    }
    RefreshDisplay();
    return true;
}

eng::ui::Button* TileItemAchievement::GetButton() const {
    return display_ ? dynamic_cast<eng::ui::Button*>(named(display_.get(), "_button")) : nullptr;
}

void TileItemAchievement::RefreshDisplay() {
    eng::Node* root = display_.get();
    // Checks may change the stars before the tile has been displayed. Nothing is drawn then, and
    // MakeDisplayObjects later draws the current state.
    if (!root) return;
    const bool done = IsDone();
    if (auto* background = dynamic_cast<eng::ui::ImageView*>(named(root, "_bgSprite"))) {
        background->loadPicture(done ? kBackOff : kBackOn, eng::ui::PictureSource::Frame);
        background->setEnabled(!done);
    }
    const char* stars[3] = {"_star01", "_star02", "_star03"};
    // The pictures show stars gained, whether claimed or not: with 2 gained and none claimed, the
    // first two are lit.
    for (int k = 1; k <= 3; ++k)
        if (auto* star = dynamic_cast<eng::ui::ImageView*>(named(root, stars[k - 1])))
            star->loadPicture(gainedStar_ >= k ? starOnImage_ : starOffImage_, eng::ui::PictureSource::Frame);
    HHelper::SetText(named(root, "_titleLabel"), title_, kOutline);
    HHelper::SetText(named(root, "_descriptionLabel"), description_);
    HHelper::SetText(named(root, "_priceLabel"), std::to_string(reward_), kOutline);
    // The button is also off while a claim is waiting for its reply.
    if (eng::ui::Button* button = GetButton()) button->setEnabled(!done && !claiming_);
}

void TileItemAchievement::Claim() {
    // One request at a time, and only for a star that is gained but not yet used. Each claim
    // covers one level, so a tile with 3 gained and none used needs three claims.
    if (claiming_ || usedStar_ >= gainedStar_ || usedStar_ >= 3) return;
    claiming_ = true;
    const int level = usedStar_ + 1;
    // Level and reward are copied now because the tile may change or be gone when the reply comes.
    // RefreshDisplay runs after claiming_ is set, so the button is disabled at once.
    const int reward = reward_;
    RefreshDisplay();
    std::weak_ptr<TileItemAchievement*> weak = self_;
    Comm::get("ns=AchievementManager&m=obtainAchievement&achievement=" + HHelper::urlEncode(baseName_) +
                  "&level=" + std::to_string(level),
              [weak, level, reward](rapidjson::Document* document) {
                  const AchievementClaimReply reply = readAchievementClaimReply(*document);
                  // An amount given by the server wins. The reward remembered from the time of the
                  // request is used only when the reply names none.
                  const int gems = reply.gems.value_or(reward);
                  if (auto alive = weak.lock()) {
                      (*alive)->onClaimReply(level, reward, reply.success, gems);
                      return;
                  }
                  // The tile went with its home; the server's answer still
                  // stands for the account.
                  if (!reply.success) {
                      EventManager::onConsistencyFailed();
                      return;
                  }
                  GemManager::addGem(gems);
              });
}

void TileItemAchievement::onClaimReply(int level, int, bool success, int creditedGems) {
    // Has to come before RefreshDisplay, or the button would stay disabled.
    claiming_ = false;
    // On failure the used stars stay as they were, so the same level can be claimed again.
    if (!success) {
        RefreshDisplay();
        EventManager::onConsistencyFailed();
        return;
    }
    GemManager::addGem(creditedGems);
    // The used stars must be updated before the event is raised, since its listener compares them
    // with the gained ones: with 2 gained, going from 1 to 2 used lets the sign disappear if no
    // other tile is waiting.
    SetUsedStar(level);
    RefreshDisplay();
    EventManager::Raise(EventManager::CheckAchievementSign);
    showParticle();
}

void TileItemAchievement::showParticle() {
    eng::ui::Button* button = GetButton();
    eng::Node* holder = display_.get();
    if (!button || !holder || !button->parent()) return;
    // Up to five levels above the tile, as far as the tree goes: a tile shown
    // outside its window has fewer.
    for (int i = 0; i < kParticleParentLevels && holder->parent(); ++i) holder = holder->parent();
    // A tile without a parent has no node above it to hold the effect, so none is shown.
    if (holder == display_.get()) return;
    eng::ParticleSystem* particle = eng::ParticleSystem::create(kParticle);
    if (!particle) return;
    particle->setAutoRemoveOnFinish(true);
    // The position marks the anchor point, so the share of the width to its left is taken off: x
    // 100, width 80 and anchor 0.5 give 60.
    const eng::Vec2 leftEdge(button->position().x - button->contentSize().width * button->anchor().x,
                             button->position().y);
    // The button's parent and the holder have different coordinate systems, so the point goes
    // through world coordinates.
    particle->setPosition(holder->worldToLocal(button->parent()->localToWorld(leftEdge)));
    holder->addChild(particle, kParticleZ);
}

// ---- The manager -------------------------------------------------------------

const char* const AchievementManager::kKeys[7] = {"rockefeller", "banker",    "oil_master", "the_boss",
                                                  "mayor",       "gentleman", "fighter"};

// Shared by the fund and oil totals.
int AchievementManager::starsForTotal(long long total) {
    return starsAt(total, 10000, 50000, 500000);
}
// Level 3 still gives one star, as the second needs level 4.
int AchievementManager::starsForBankLevel(int level) {
    return starsAt(level, 2, 4, 5);
}
int AchievementManager::starsForOfficeLevel(int level) {
    return starsAt(level, 3, 6, 10);
}
int AchievementManager::starsForRoads(int roads) {
    return starsAt(roads, 20, 40, 60);
}
int AchievementManager::starsForRespect(int respect) {
    return starsAt(respect, 50, 200, 400);
}
int AchievementManager::starsForWins(int wins) {
    return starsAt(wins, 10, 100, 500);
}

// A result of 0 never takes stars away, but a lower result above 0 does replace a higher one: 3
// becomes 2 when the measure drops that far. An equal result skips the redraw. The sign is checked
// in every case, even without a tile.
void AchievementManager::gain(TileItemAchievement* tile, int stars) {
    if (tile && stars > 0 && stars != tile->GetGainedStar()) {
        tile->SetGainedStar(stars);
        tile->RefreshDisplay();
    }
    CheckHavingActiveItem();
}

void AchievementManager::checkRockefeller() {
    if (_item01) gain(_item01, starsForTotal(FundManager::totalFunds));
}

void AchievementManager::checkBanker() {
    if (!_item02) return;
    int stars = 0;
    // The last bank of level 2 or more decides, not the best one.
    for (Building* bank : StructureManager::getBuildingsByType("bank"))
        if (bank && bank->level >= 2) stars = starsForBankLevel(bank->level);
    // Banks of level 5 and then 2 give one star, because the later one overwrites the result. With
    // no bank of level 2 or more, the 0 leaves the tile as it is.
    gain(_item02, stars);
}

void AchievementManager::checkOilMaster() {
    if (_item03) gain(_item03, starsForTotal(OilManager::totalOil));
}

void AchievementManager::checkTheBoss() {
    if (!_item04) return;
    Building* office = StructureManager::getOffice();
    // No office counts as 0, which gain ignores, so stars already shown remain.
    gain(_item04, office ? starsForOfficeLevel(office->level) : 0);
}

void AchievementManager::checkMayor(IGameObj* built) {
    if (!_item05) return;
    auto* building = dynamic_cast<Building*>(built);
    // A new building that is not a road cannot change the road count, so only the sign is checked.
    // Null, or an object that is not a building, falls through to the count.
    if (building && building->type != "road") {
        CheckHavingActiveItem();
        return;
    }
    gain(_item05, starsForRoads(static_cast<int>(StructureManager::getBuildingsByType("road").size())));
}

void AchievementManager::checkGentleman() {
    if (_item06) gain(_item06, starsForRespect(UserManager::Respect));
}

void AchievementManager::checkFighter() {
    if (_item07) gain(_item07, starsForWins(_currentFighterWinCount));
}

void AchievementManager::SetUp(const rapidjson::Value& claimed) {
    // A repeated set-up deletes the earlier tiles first; otherwise the list would hold fourteen
    // and the slots would lose track of the old seven.
    if (!_itemsList.empty()) cleanUpTiles();
    EventManager::Listen(EventManager::CheckAchievementSign, [](IArg*) { CheckHavingActiveItem(); });
    const rapidjson::Value& table = getAchievementsInfo();
    TileItemAchievement** slots[7] = {&_item01, &_item02, &_item03, &_item04, &_item05, &_item06, &_item07};
    for (int i = 0; i < 7; ++i) {
        const std::string key = kKeys[i];
        int used = 0;
        // A record that is not an object, lacks the key or holds something other than an integer
        // leaves the tile with no stars claimed.
        if (claimed.IsObject()) {
            auto it = claimed.FindMember(kKeys[i]);
            if (it != claimed.MemberEnd() && it->value.IsInt()) used = it->value.GetInt();
        }
        // The entry points into the loaded table, and the tile keeps that pointer, so the table
        // has to outlive the tiles.
        const rapidjson::Value* entry = achievementtable::entry(table, key);
        // Gained stars start at 0 and are filled in by the checks below, so nothing can be claimed
        // before those have run.
        auto* tile = new TileItemAchievement(achievementtable::title(entry, Lang::langKey), key, 0, used,
                                             "star_on.png", "star_off.png", "gem.png", entry);
        *slots[i] = tile;
        _itemsList.push_back(tile);
    }
    // Each check is run directly as well as from its listener, because an event only reports later
    // changes and the totals may already be past a threshold.
    checkRockefeller();
    EventManager::onFundChangeListeners.push_back([](int, int) { checkRockefeller(); });
    checkBanker();
    EventManager::onStorageChangeListeners.push_back([](int) { checkBanker(); });
    checkOilMaster();
    EventManager::Listen(EventManager::OilChanged, [](IArg*) { checkOilMaster(); });
    checkTheBoss();
    EventManager::Listen(EventManager::BuildingUpgradeComplete, [](IArg*) { checkTheBoss(); });
    // Null means that no particular building was finished, which makes the check count the roads.
    checkMayor(nullptr);
    EventManager::Listen(EventManager::BuildingCreationComplete, [](IArg* payload) {
        auto* built = dynamic_cast<IGameObjectArg*>(payload);
        checkMayor(built ? built->obj : nullptr);
    });
    checkGentleman();
    EventManager::Listen(EventManager::RespectChanged, [](IArg* payload) {
        // The payload is tested for its type only. The number itself is read from
        // UserManager::Respect inside the check.
        if (dynamic_cast<Int1Arg*>(payload)) checkGentleman();
    });
    checkFighter();
}

// Works before or after SetUp: without a tile the check does nothing, and SetUp runs it again with
// the stored count.
void AchievementManager::SetTotalWinCount(int wins) {
    _currentFighterWinCount = wins;
    checkFighter();
}

TileListPanel* AchievementManager::Display(eng::Size size, int columns, float, float distance) {
    // Null until SetUp has made the tiles. They are pushed in the order of kKeys.
    if (_itemsList.empty()) return nullptr;
    TileListPanel* panel = TileListPanel::create(size, columns, static_cast<int>(distance),
                                                 TileListPanel::ScrollDirection::Horizontal, 30);
    if (!panel) return nullptr;
    for (TileItemAchievement* tile : _itemsList) panel->PushNewItem(tile);
    panel->setPosition(0, 0);
    return panel;
}

void AchievementManager::CheckHavingActiveItem() {
    // One tile with an unclaimed star is enough. An empty list gives false, so the sign is
    // removed.
    const bool waiting = std::any_of(
        _itemsList.begin(), _itemsList.end(),
        [](const TileItemAchievement* tile) { return tile->GetUsedStar() < tile->GetGainedStar(); });
    EventManager::Raise(waiting ? EventManager::AddNewAchievement : EventManager::RemoveNewAchievementSign);
}

const rapidjson::Value& AchievementManager::getAchievementsInfo() {
    // The table is read on first use and then kept. The document is created before the file is
    // read, so a missing file is logged once and not tried again until cleanUp drops the document.
    if (!achievementsInfo) {
        achievementsInfo = std::make_unique<rapidjson::Document>();
        const eng::FileUtils::TextResult file = eng::FileUtils::readText(kTableFile);
        if (!file.found)
            eng::Log::error(kTag, std::string("the achievements table ") + kTableFile + " is missing");
        achievementtable::parse(*achievementsInfo, file.text);
    }
    return *achievementsInfo;
}

const rapidjson::Value* AchievementManager::getAchievementInfo(const std::string& key) {
    return achievementtable::entry(getAchievementsInfo(), key);
}

void AchievementManager::cleanUpTiles() {
    for (TileItemAchievement* tile : _itemsList) delete tile;
    _itemsList.clear();
    // Listeners can still call the checks after this, and the null slots make those return early.
    // A claim still waiting for its reply finds its weak pointer expired and credits the account
    // without a tile.
    _item01 = _item02 = _item03 = _item04 = _item05 = _item06 = _item07 = nullptr;
}

void AchievementManager::cleanUp() {
    // Tiles go first, since they hold pointers into the table freed on the next line.
    cleanUpTiles();
    achievementsInfo.reset();
    // The next home's record stores its own count before its set-up.
    _currentFighterWinCount = 0;
}
