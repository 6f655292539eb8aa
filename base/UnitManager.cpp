#include "base/UnitManager.h"

#include <rapidjson/error/en.h>

#include <set>

#include "base/Unit.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

std::vector<Unit*> UnitManager::units;
rapidjson::Document UnitManager::unitsInfo;
int UnitManager::index = 0;
bool UnitManager::fallbackFailed_ = false;

namespace {

constexpr const char* kTag = "UnitManager";

const rapidjson::Value& nullValue() {
    static const rapidjson::Value null;
    return null;
}

int intOf(const rapidjson::Value& value) {
    if (value.IsInt()) return value.GetInt();
    if (value.IsNumber()) return static_cast<int>(value.GetDouble());
    return 0;
}

const rapidjson::Value& memberOf(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject()) return nullValue();
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullValue() : it->value;
}

}  // namespace

rapidjson::Document& UnitManager::getUnitsInfo() {
    if (!unitsInfo.IsNull()) return unitsInfo;
    const eng::FileUtils::TextResult file = eng::FileUtils::readText(kPackagedTableFile);
    rapidjson::Document parsed;
    bool good = false;
    if (!file.found) {
        eng::Log::error(kTag,
                        std::string("the packaged units table \"") + kPackagedTableFile + "\" is missing");
    } else {
        parsed.Parse(file.text.c_str(), file.text.size());
        if (parsed.HasParseError()) {
            eng::Log::error(kTag, std::string("the packaged units table is not JSON: ") +
                                      rapidjson::GetParseError_En(parsed.GetParseError()) + " at offset " +
                                      std::to_string(parsed.GetErrorOffset()));
        } else if (!parsed.IsObject()) {
            eng::Log::error(kTag, "the packaged units table is not a JSON object");
        } else {
            good = true;
        }
    }
    if (good) {
        unitsInfo.Swap(parsed);
    } else {
        // An empty table answers every lookup with nulls (0 for numbers)
        // instead of reading the file again on every lookup.
        unitsInfo.SetObject();
    }
    fallbackFailed_ = !good;
    return unitsInfo;
}

const rapidjson::Value& UnitManager::getUnitInfo(const std::string& type) {
    const rapidjson::Document& table = getUnitsInfo();
    const auto it = table.FindMember(type.c_str());
    if (it != table.MemberEnd()) return it->value;
    // Once per type: the pages read their entry on every refresh.
    static std::set<std::string> reported;
    if (reported.insert(type).second)
        eng::Log::warn(kTag, "no entry in the units table for \"" + type + "\"");
    return nullValue();
}

bool UnitManager::setUnitsInfoText(const std::string& jsonText) {
    if (!unitsInfo.IsNull() && !fallbackFailed_) return false;
    rapidjson::Document parsed;
    parsed.Parse(jsonText.c_str(), jsonText.size());
    if (parsed.HasParseError() || !parsed.IsObject()) {
        eng::Log::error(kTag, "the home record's units table is not a JSON object; ignored");
        return false;
    }
    unitsInfo.Swap(parsed);
    fallbackFailed_ = false;
    return true;
}

int UnitManager::getMaxLevel(const std::string& type) {
    return intOf(memberOf(getUnitInfo(type), "maxLevel"));
}

int UnitManager::getNumberAllowed(const std::string& type, int officeLevel) {
    const std::string key = std::to_string(officeLevel);
    return intOf(memberOf(memberOf(getUnitInfo(type), "number_allowed"), key.c_str()));
}

Unit* UnitManager::getUnitById(int id) {
    for (Unit* unit : units)
        if (unit->getId() == id) return unit;
    return nullptr;
}

std::vector<Unit*> UnitManager::getUnitsByType(const std::string& type) {
    std::vector<Unit*> found;
    for (Unit* unit : units)
        if (unit->type == type) found.push_back(unit);
    return found;
}

void UnitManager::resetUnitsInfo() {
    unitsInfo.SetNull();
    fallbackFailed_ = false;
}
