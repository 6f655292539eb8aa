{
  "pistol": {
    "title_en": "Pistol",
    "title_fa": "تپانچه",
    "desc": "A light sidearm every recruit starts with.",
    "allowed_units": [
      "male",
      "female"
    ],
    "energy": 1,
    "range": 4,
    "number_allowed": {
      "0": 0,
      "1": 0,
      "2": 0,
      "3": 0,
      "4": 0,
      "5": 0,
      "6": 0,
      "7": 0,
      "8": 0,
      "9": 0,
      "10": 0
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "dps": 12,
        "shooting_speed": 1.0,
        "weaponry_level_required": 999
      },
      "1": {
        "cost": 150,
        "time": 60,
        "dps": 12,
        "shooting_speed": 1.0,
        "weaponry_level_required": 999
      }
    }
  },
  "rifle": {
    "title_en": "Rifle",
    "title_fa": "تفنگ",
    "desc": "Hits hard from a long way off; slow to reload.",
    "allowed_units": [
      "male"
    ],
    "energy": 2,
    "range": 6,
    "number_allowed": {
      "0": 0,
      "1": 2,
      "2": 2,
      "3": 3,
      "4": 4,
      "5": 4,
      "6": 5,
      "7": 6,
      "8": 6,
      "9": 7,
      "10": 8
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "dps": 30,
        "shooting_speed": 1.5,
        "weaponry_level_required": 1
      },
      "1": {
        "cost": 300,
        "time": 300,
        "dps": 30,
        "shooting_speed": 1.5,
        "weaponry_level_required": 1
      }
    }
  },
  "uzi": {
    "title_en": "Uzi",
    "title_fa": "یوزی",
    "desc": "A hail of bullets at close range.",
    "allowed_units": [
      "female"
    ],
    "energy": 2,
    "range": 3,
    "number_allowed": {
      "0": 0,
      "1": 0,
      "2": 2,
      "3": 2,
      "4": 3,
      "5": 4,
      "6": 4,
      "7": 5,
      "8": 6,
      "9": 6,
      "10": 7
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "dps": 36,
        "shooting_speed": 0.3,
        "weaponry_level_required": 2
      },
      "1": {
        "cost": 450,
        "time": 600,
        "dps": 36,
        "shooting_speed": 0.3,
        "weaponry_level_required": 2
      }
    }
  },
  "shotgun": {
    "title_en": "Shotgun",
    "title_fa": "شاتگان",
    "desc": "A spread of pellets that tears through anything near.",
    "allowed_units": [
      "male"
    ],
    "energy": 3,
    "range": 2,
    "number_allowed": {
      "0": 0,
      "1": 0,
      "2": 0,
      "3": 2,
      "4": 2,
      "5": 3,
      "6": 4,
      "7": 4,
      "8": 5,
      "9": 6,
      "10": 6
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "dps": 45,
        "shooting_speed": 1.2,
        "weaponry_level_required": 3
      },
      "1": {
        "cost": 700,
        "time": 900,
        "dps": 45,
        "shooting_speed": 1.2,
        "weaponry_level_required": 3
      }
    }
  },
  "grenade": {
    "title_en": "Grenade",
    "title_fa": "نارنجک",
    "desc": "Thrown over walls; hurts what it lands on.",
    "allowed_units": [
      "female"
    ],
    "energy": 4,
    "range": 5,
    "number_allowed": {
      "0": 0,
      "1": 0,
      "2": 0,
      "3": 0,
      "4": 0,
      "5": 2,
      "6": 2,
      "7": 3,
      "8": 4,
      "9": 4,
      "10": 5
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "dps": 60,
        "shooting_speed": 2.5,
        "weaponry_level_required": 5
      },
      "1": {
        "cost": 1200,
        "time": 1800,
        "dps": 60,
        "shooting_speed": 2.5,
        "weaponry_level_required": 5
      }
    }
  },
  "bazooka": {
    "title_en": "Bazooka",
    "title_fa": "بازوکا",
    "desc": "A rocket that flattens buildings from afar.",
    "allowed_units": [
      "male"
    ],
    "energy": 5,
    "range": 7,
    "number_allowed": {
      "0": 0,
      "1": 0,
      "2": 0,
      "3": 0,
      "4": 0,
      "5": 0,
      "6": 0,
      "7": 2,
      "8": 2,
      "9": 3,
      "10": 4
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "dps": 80,
        "shooting_speed": 3.0,
        "weaponry_level_required": 7
      },
      "1": {
        "cost": 2000,
        "time": 3600,
        "dps": 80,
        "shooting_speed": 3.0,
        "weaponry_level_required": 7
      }
    }
  },
  "stealing_suit": {
    "title_en": "Stealing suit",
    "title_fa": "لباس استتار",
    "desc": "Slips past the defenses unseen and lays a bomb.",
    "allowed_units": [
      "female"
    ],
    "energy": 6,
    "range": 1,
    "number_allowed": {
      "0": 0,
      "1": 0,
      "2": 0,
      "3": 0,
      "4": 0,
      "5": 0,
      "6": 0,
      "7": 0,
      "8": 0,
      "9": 1,
      "10": 2
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "dps": 400,
        "shooting_speed": 4.0,
        "weaponry_level_required": 9
      },
      "1": {
        "cost": 3500,
        "time": 7200,
        "dps": 400,
        "shooting_speed": 4.0,
        "weaponry_level_required": 9
      }
    }
  }
}
