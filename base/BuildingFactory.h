#pragma once
// Turns one building record (a member of the home record's building list, of
// an enemy's home, or the record the build shop makes up for a new building)
// into an object of the right kind, fully initialised but not yet on the map.
// The record's "type" decides the class (exact, case-sensitive); any other
// name gives a plain building of type "unknown". The caller places the object
// (Building::attach) and lists it.

#include <rapidjson/document.h>

class Building;
class SceneManager;

class BuildingFactory {
public:
    // Reads "type", "id", "level", "loc_x", "loc_y" and, for the small
    // businesses, "last_fund_release_date_diff". A missing member or one of
    // another JSON form is logged and read as 0 ("" for the type, which then
    // makes an "unknown" building), so a broken record still yields an
    // object. The caller owns the one reference of the result.
    static Building* newBuilding(SceneManager* scene, const rapidjson::Value& record);
};
