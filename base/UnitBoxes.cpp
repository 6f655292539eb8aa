// The unit boxes: small cards made from "unit_hospital_box.json" that show a
// unit type with its price and time (hire lists), one soldier with its name
// and health (the hospital, donations), or a unit type carrying a weapon (the
// attack's unit bar, the profile's and the duel page's troop cells).

#include <algorithm>
#include <string>

#include "base/Job.h"
#include "base/Unit.h"
#include "base/UnitFactory.h"
#include "core/HHelper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"

namespace {

using eng::ui::LayoutReader;

constexpr eng::Color4B kBlackOutline(0, 0, 0, 255);

void showIconFrame(eng::ui::Widget* box, const std::string& frame) {
    if (auto* icon = LayoutReader::findAs<eng::ui::ImageView>(box, UnitFactory::kBoxIcon)) {
        icon->loadPicture(frame, eng::ui::PictureSource::Frame);
    }
}

void hide(eng::ui::Widget* box, const char* name) {
    if (eng::ui::Widget* widget = LayoutReader::find(box, name)) widget->setVisible(false);
}

// Read the layout, price and time with outlines, the cost side hidden when
// asked. Every box starts here.
eng::ui::Widget* readBox(bool hideCost, int cost, int seconds) {
    eng::ui::Widget* box = LayoutReader::read(UnitFactory::kBoxLayout);
    if (!box) return nullptr;
    HHelper::SetText(LayoutReader::find(box, "lblCost"), std::to_string(cost), kBlackOutline);
    HHelper::SetText(LayoutReader::find(box, "lblTime"), Job::createLabel(seconds), kBlackOutline);
    if (hideCost) {
        // SetText hides the widget and shows a mirroring label beside it;
        // hiding the label is what takes the text off the card.
        for (const char* name : {"lblCost", "lblTime"}) {
            if (auto* text = LayoutReader::findAs<eng::ui::Text>(box, name)) {
                text->setVisible(false);
                if (eng::Node* label = HHelper::GetNodeByText(text)) label->setVisible(false);
            }
        }
        hide(box, "imgMoneyIcon");
        hide(box, "imgTimeIcon");
    }
    return box;
}

}  // namespace

eng::ui::Widget* UnitFactory::CreateItem(const std::string& type, bool hideCost, int cost, int seconds) {
    eng::ui::Widget* box = readBox(hideCost, cost, seconds);
    if (!box) return nullptr;
    showIconFrame(box, type == "male" ? "unit_male.png" : "unit_female.png");
    LayoutReader::removeNamed(box, "lblName");
    LayoutReader::removeNamed(box, "progressHealth");
    return box;
}

eng::ui::Widget* UnitFactory::CreateItem(Unit* unit, bool hideCost, int cost, int seconds) {
    if (!unit) return nullptr;
    eng::ui::Widget* box = readBox(hideCost, cost, seconds);
    if (!box) return nullptr;
    const std::string gender = unit->type == "male" ? "male" : "female";
    showIconFrame(box, iconFrameName(gender, unit->firstWeaponType()));
    HHelper::SetText(LayoutReader::find(box, "lblName"), unit->title, kBlackOutline);
    // A unit with no total health (a broken record) shows the lowest bar
    // rather than dividing by zero.
    const float total = unit->GetTotalHealth();
    float percent = total > 0 ? unit->GetCurrentHealth() / total * 100 : 0;
    percent = std::min(100.0f, std::max(kLowestHealthPercent, percent));
    if (auto* bar = LayoutReader::findAs<eng::ui::LoadingBar>(box, "progressHealth")) {
        bar->setPercent(percent);
        if (percent < 30) {
            bar->loadPicture("progress/hospital_Loading_bar_fill_red.png");
        } else if (percent < 70) {
            bar->loadPicture("progress/hospital_Loading_bar_fill_yellow.png");
        }
    }
    return box;
}

eng::ui::Widget* UnitFactory::CreateItemByWeapon(const std::string& type, const std::string& weapon,
                                                 bool hideCost, int cost, int /*unused*/) {
    eng::ui::Widget* box = CreateItem(type, hideCost, cost, 0);
    if (!box) return nullptr;
    showIconFrame(box, iconFrameName(type, weapon));
    return box;
}

std::string UnitFactory::iconFrameName(const std::string& type, const std::string& weapon) {
    return weapon + "_" + type + "_icon.png";
}
