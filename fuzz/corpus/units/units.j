{
  "male": {
    "maxLevel": 8,
    "number_allowed": {
      "0": 0,
      "1": 2,
      "2": 4,
      "3": 6,
      "4": 8,
      "5": 10,
      "6": 12,
      "7": 12,
      "8": 12,
      "9": 12,
      "10": 12
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "office_level": 1,
        "health": 100,
        "shooting_accuracy": 40,
        "speed": 1.0
      },
      "1": {
        "cost": 75,
        "time": 60,
        "office_level": 1,
        "health": 120,
        "shooting_accuracy": 45,
        "speed": 1.05
      },
      "2": {
        "cost": 1000,
        "time": 1200,
        "office_level": 1,
        "health": 140,
        "shooting_accuracy": 50,
        "speed": 1.1
      },
      "3": {
        "cost": 2250,
        "time": 1800,
        "office_level": 2,
        "health": 160,
        "shooting_accuracy": 55,
        "speed": 1.15
      },
      "4": {
        "cost": 4000,
        "time": 2400,
        "office_level": 3,
        "health": 180,
        "shooting_accuracy": 60,
        "speed": 1.2
      },
      "5": {
        "cost": 6250,
        "time": 3000,
        "office_level": 4,
        "health": 200,
        "shooting_accuracy": 65,
        "speed": 1.25
      },
      "6": {
        "cost": 9000,
        "time": 3600,
        "office_level": 5,
        "health": 220,
        "shooting_accuracy": 70,
        "speed": 1.3
      },
      "7": {
        "cost": 12250,
        "time": 4200,
        "office_level": 6,
        "health": 240,
        "shooting_accuracy": 75,
        "speed": 1.35
      },
      "8": {
        "cost": 16000,
        "time": 4800,
        "office_level": 7,
        "health": 260,
        "shooting_accuracy": 80,
        "speed": 1.4
      }
    }
  },
  "female": {
    "maxLevel": 8,
    "number_allowed": {
      "0": 0,
      "1": 0,
      "2": 2,
      "3": 4,
      "4": 6,
      "5": 8,
      "6": 10,
      "7": 10,
      "8": 10,
      "9": 10,
      "10": 10
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "office_level": 2,
        "health": 90,
        "shooting_accuracy": 45,
        "speed": 1.1
      },
      "1": {
        "cost": 90,
        "time": 90,
        "office_level": 2,
        "health": 108,
        "shooting_accuracy": 50,
        "speed": 1.15
      },
      "2": {
        "cost": 1120,
        "time": 1320,
        "office_level": 1,
        "health": 126,
        "shooting_accuracy": 55,
        "speed": 1.2
      },
      "3": {
        "cost": 2520,
        "time": 1980,
        "office_level": 2,
        "health": 144,
        "shooting_accuracy": 60,
        "speed": 1.25
      },
      "4": {
        "cost": 4480,
        "time": 2640,
        "office_level": 3,
        "health": 162,
        "shooting_accuracy": 65,
        "speed": 1.3
      },
      "5": {
        "cost": 7000,
        "time": 3300,
        "office_level": 4,
        "health": 180,
        "shooting_accuracy": 70,
        "speed": 1.35
      },
      "6": {
        "cost": 10080,
        "time": 3960,
        "office_level": 5,
        "health": 198,
        "shooting_accuracy": 75,
        "speed": 1.4
      },
      "7": {
        "cost": 13720,
        "time": 4620,
        "office_level": 6,
        "health": 216,
        "shooting_accuracy": 80,
        "speed": 1.45
      },
      "8": {
        "cost": 17920,
        "time": 5280,
        "office_level": 7,
        "health": 234,
        "shooting_accuracy": 85,
        "speed": 1.5
      }
    }
  },
  "car": {
    "maxLevel": 3,
    "number_allowed": {
      "0": 0,
      "1": 0,
      "2": 0,
      "3": 0,
      "4": 0,
      "5": 0,
      "6": 1,
      "7": 2,
      "8": 3,
      "9": 3,
      "10": 3
    },
    "upgrades": {
      "0": {
        "cost": 0,
        "time": 0,
        "office_level": 6,
        "health": 1,
        "shooting_accuracy": 1,
        "speed": 1.0
      },
      "1": {
        "cost": 2000,
        "time": 1800,
        "office_level": 6,
        "health": 1,
        "shooting_accuracy": 1,
        "speed": 1.0
      },
      "2": {
        "cost": 12000,
        "time": 7200,
        "office_level": 5,
        "health": 1,
        "shooting_accuracy": 1,
        "speed": 1.0
      },
      "3": {
        "cost": 27000,
        "time": 10800,
        "office_level": 6,
        "health": 1,
        "shooting_accuracy": 1,
        "speed": 1.0
      }
    }
  }
}
