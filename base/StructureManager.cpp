#include "base/StructureManager.h"

rapidjson::Document StructureManager::structuresInfo;
std::vector<Building*> StructureManager::buildings;

rapidjson::Document& StructureManager::getStructuresInfo() { return structuresInfo; }
const rapidjson::Value& StructureManager::getStructureInfo(const std::string&) {
    static const rapidjson::Value null;
    return null;
}
bool StructureManager::setStructuresInfoText(const std::string&) { return false; }
const rapidjson::Value& StructureManager::getLevelInfo(const std::string& type, int) {
    return getStructureInfo(type);
}
int StructureManager::getLevelValue(const std::string&, int, const char*) { return 0; }
int StructureManager::getMaxLevel(const std::string&) { return 0; }
Building* StructureManager::getBuildingById(int) { return nullptr; }
std::vector<Building*> StructureManager::getBuildingsByType(const std::string&) { return {}; }
Building* StructureManager::getOffice() { return nullptr; }
Building* StructureManager::getGym() { return nullptr; }
Building* StructureManager::getWeaponry() { return nullptr; }
bool StructureManager::isUserAllowedToBuildStructure(Building*, bool) { return true; }
bool StructureManager::buildStructure(Building*) { return false; }
bool StructureManager::upgradeStructure(Building*) { return false; }
bool StructureManager::_buildStructureForce(Building*, int) { return true; }
bool StructureManager::_upgradeStructureForce(Building*, int) { return true; }
void StructureManager::cleanUp() { buildings.clear(); }
void StructureManager::reset() { buildings.clear(); }
