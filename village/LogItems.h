#pragma once
// The rows of the logs page: the player's attacks, the attacks on their base,
// their duels and their messages. The home record gives them; the home scene
// keeps them (one owner, for as long as the scene lives) and the logs page
// shows them. Plain data: nothing here draws or talks to the server.

#include <cstdint>
#include <string>
#include <utility>

// One raid the player made.
class AttackLogItem {
public:
    AttackLogItem(int logId, int enemyId, int stars, std::string enemy, int destruction, int fund, int oil,
                  std::int64_t timestamp, int defenderRespect, int respect, std::string weapons)
        : logId(logId),
          enemyId(enemyId),
          stars(stars),
          enemy(std::move(enemy)),
          destruction(destruction),
          fund(fund),
          oil(oil),
          timestamp(timestamp),
          defenderRespect(defenderRespect),
          respect(respect),
          weapons(std::move(weapons)) {}

    // Also the id of the replay.
    int logId;
    int enemyId;
    int stars;
    std::string enemy;
    // Percent of the enemy base destroyed.
    int destruction;
    int fund;
    int oil;
    // Seconds since the epoch.
    std::int64_t timestamp;
    int defenderRespect;
    // Respect won or lost.
    int respect;
    // The weapons used, as one text.
    std::string weapons;
    // Set after construction from the record's "has_replay".
    bool replayAvailable = false;
};

// One raid on the player's base; the other side's respect is the attacker's.
class DefendLogItem {
public:
    DefendLogItem(int logId, int enemyId, int stars, std::string enemy, int destruction, int fund, int oil,
                  std::int64_t timestamp, int attackerRespect, int respect, std::string weapons)
        : logId(logId),
          enemyId(enemyId),
          stars(stars),
          enemy(std::move(enemy)),
          destruction(destruction),
          fund(fund),
          oil(oil),
          timestamp(timestamp),
          attackerRespect(attackerRespect),
          respect(respect),
          weapons(std::move(weapons)) {}

    int logId;
    int enemyId;
    int stars;
    std::string enemy;
    int destruction;
    // Money and oil the attacker took.
    int fund;
    int oil;
    std::int64_t timestamp;
    int attackerRespect;
    int respect;
    std::string weapons;
    // Set after construction from "has_replay" and "has_revenge".
    bool replayAvailable = false;
    bool revengePossible = false;
};

// One friendly duel and its opponent.
class DuelLogItem {
public:
    DuelLogItem(int id, int userId, int gangId, std::string userTitle, std::string gangTitle, int prize,
                int level, int respect, std::int64_t finishDate, int state, bool pending)
        : id(id),
          userId(userId),
          gangId(gangId),
          userTitle(std::move(userTitle)),
          gangTitle(std::move(gangTitle)),
          prize(prize),
          level(level),
          respect(respect),
          finishDate(finishDate),
          state(state),
          pending(pending) {}

    int id;
    // The opponent and their gang.
    int userId;
    int gangId;
    std::string userTitle;
    std::string gangTitle;
    // The stake.
    int prize;
    int level;
    int respect;
    // Seconds since the epoch.
    std::int64_t finishDate;
    int state;
    // The duel waits for an answer.
    bool pending;
};

// One message to the player; a message of type "user" names its sender.
class MessageLogItem {
public:
    MessageLogItem(std::string title, std::string msg, std::int64_t timestamp, std::string link,
                   std::string type, std::string sender, int senderId)
        : title(std::move(title)),
          msg(std::move(msg)),
          timestamp(timestamp),
          link(std::move(link)),
          type(std::move(type)),
          sender(std::move(sender)),
          senderId(senderId) {}

    std::string title;
    std::string msg;
    std::int64_t timestamp;
    std::string link;
    std::string type;
    // Empty and 0 unless the type is "user".
    std::string sender;
    int senderId;
};
