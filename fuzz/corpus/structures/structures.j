{
    "office": {
        "title_en": "Headquarters",
        "title_fa": "مقر فرماندهی",
        "desc_en": "The heart of your gang. Its level decides what you can build and how much money you can keep.",
        "desc_fa": "قلب باند شما. سطح آن تعیین می‌کند چه چیزهایی می‌توانید بسازید و چقدر پول نگه دارید.",
        "maxLevel": 10,
        "category": "other",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 1,
            "4": 1,
            "5": 1,
            "6": 1,
            "7": 1,
            "8": 1,
            "9": 1,
            "10": 1
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 1500,
                "fundStorage": 0,
                "oilStorage": 0,
                "experience_required": 0
            },
            "1": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 1,
                "health": 1500,
                "fundStorage": 2000,
                "oilStorage": 1500,
                "experience_required": 0
            },
            "2": {
                "cost": 1000,
                "time": 600,
                "experience": 24,
                "office_level": 1,
                "health": 1800,
                "fundStorage": 4000,
                "oilStorage": 1500,
                "experience_required": 3
            },
            "3": {
                "cost": 2500,
                "time": 1800,
                "experience": 42,
                "office_level": 2,
                "health": 2200,
                "fundStorage": 8000,
                "oilStorage": 1500,
                "experience_required": 5
            },
            "4": {
                "cost": 5000,
                "time": 3600,
                "experience": 60,
                "office_level": 3,
                "health": 2600,
                "fundStorage": 15000,
                "oilStorage": 1500,
                "experience_required": 7
            },
            "5": {
                "cost": 10000,
                "time": 7200,
                "experience": 85,
                "office_level": 4,
                "health": 3100,
                "fundStorage": 25000,
                "oilStorage": 1500,
                "experience_required": 9
            },
            "6": {
                "cost": 20000,
                "time": 14400,
                "experience": 120,
                "office_level": 5,
                "health": 3700,
                "fundStorage": 40000,
                "oilStorage": 1500,
                "experience_required": 11
            },
            "7": {
                "cost": 40000,
                "time": 28800,
                "experience": 170,
                "office_level": 6,
                "health": 4500,
                "fundStorage": 60000,
                "oilStorage": 1500,
                "experience_required": 13
            },
            "8": {
                "cost": 70000,
                "time": 43200,
                "experience": 208,
                "office_level": 7,
                "health": 5400,
                "fundStorage": 90000,
                "oilStorage": 1500,
                "experience_required": 16
            },
            "9": {
                "cost": 110000,
                "time": 64800,
                "experience": 255,
                "office_level": 8,
                "health": 6400,
                "fundStorage": 130000,
                "oilStorage": 1500,
                "experience_required": 19
            },
            "10": {
                "cost": 160000,
                "time": 86400,
                "experience": 294,
                "office_level": 9,
                "health": 7700,
                "fundStorage": 180000,
                "oilStorage": 1500,
                "experience_required": 22
            }
        }
    },
    "bank": {
        "title_en": "Bank",
        "title_fa": "بانک",
        "desc_en": "Keeps your money safe. Every level holds more.",
        "desc_fa": "پول شما را امن نگه می‌دارد. هر سطح پول بیشتری جا می‌دهد.",
        "maxLevel": 10,
        "category": "other",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 2,
            "4": 2,
            "5": 3,
            "6": 3,
            "7": 3,
            "8": 4,
            "9": 4,
            "10": 4
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 800,
                "fundStorage": 0
            },
            "1": {
                "cost": 250,
                "time": 60,
                "experience": 8,
                "office_level": 1,
                "health": 800,
                "fundStorage": 5000
            },
            "2": {
                "cost": 460,
                "time": 120,
                "experience": 11,
                "office_level": 2,
                "health": 960,
                "fundStorage": 10000
            },
            "3": {
                "cost": 850,
                "time": 300,
                "experience": 17,
                "office_level": 3,
                "health": 1200,
                "fundStorage": 20000
            },
            "4": {
                "cost": 1600,
                "time": 600,
                "experience": 24,
                "office_level": 4,
                "health": 1400,
                "fundStorage": 35000
            },
            "5": {
                "cost": 2900,
                "time": 1320,
                "experience": 36,
                "office_level": 5,
                "health": 1700,
                "fundStorage": 60000
            },
            "6": {
                "cost": 5300,
                "time": 2880,
                "experience": 54,
                "office_level": 6,
                "health": 2000,
                "fundStorage": 100000
            },
            "7": {
                "cost": 9700,
                "time": 6300,
                "experience": 79,
                "office_level": 7,
                "health": 2400,
                "fundStorage": 150000
            },
            "8": {
                "cost": 18000,
                "time": 13800,
                "experience": 117,
                "office_level": 8,
                "health": 2900,
                "fundStorage": 220000
            },
            "9": {
                "cost": 33000,
                "time": 29700,
                "experience": 172,
                "office_level": 9,
                "health": 3400,
                "fundStorage": 300000
            },
            "10": {
                "cost": 60000,
                "time": 64800,
                "experience": 255,
                "office_level": 10,
                "health": 4100,
                "fundStorage": 400000
            }
        }
    },
    "oil_storage": {
        "title_en": "Oil Storage",
        "title_fa": "انبار نفت",
        "desc_en": "Stores the oil you pump and loot. Every level holds more.",
        "desc_fa": "نفتی را که استخراج یا غارت می‌کنید نگه می‌دارد. هر سطح نفت بیشتری جا می‌دهد.",
        "maxLevel": 10,
        "category": "other",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 2,
            "4": 2,
            "5": 3,
            "6": 3,
            "7": 4,
            "8": 4,
            "9": 4,
            "10": 5
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 800,
                "oilStorage": 0
            },
            "1": {
                "cost": 300,
                "time": 60,
                "experience": 8,
                "office_level": 1,
                "health": 800,
                "oilStorage": 3000
            },
            "2": {
                "cost": 550,
                "time": 120,
                "experience": 11,
                "office_level": 2,
                "health": 960,
                "oilStorage": 6000
            },
            "3": {
                "cost": 1000,
                "time": 300,
                "experience": 17,
                "office_level": 3,
                "health": 1200,
                "oilStorage": 10000
            },
            "4": {
                "cost": 1800,
                "time": 600,
                "experience": 24,
                "office_level": 4,
                "health": 1400,
                "oilStorage": 16000
            },
            "5": {
                "cost": 3400,
                "time": 1320,
                "experience": 36,
                "office_level": 5,
                "health": 1700,
                "oilStorage": 25000
            },
            "6": {
                "cost": 6200,
                "time": 2880,
                "experience": 54,
                "office_level": 6,
                "health": 2000,
                "oilStorage": 40000
            },
            "7": {
                "cost": 11000,
                "time": 6300,
                "experience": 79,
                "office_level": 7,
                "health": 2400,
                "oilStorage": 60000
            },
            "8": {
                "cost": 21000,
                "time": 13800,
                "experience": 117,
                "office_level": 8,
                "health": 2900,
                "oilStorage": 90000
            },
            "9": {
                "cost": 38000,
                "time": 29700,
                "experience": 172,
                "office_level": 9,
                "health": 3400,
                "oilStorage": 130000
            },
            "10": {
                "cost": 70000,
                "time": 64800,
                "experience": 255,
                "office_level": 10,
                "health": 4100,
                "oilStorage": 180000
            }
        }
    },
    "weapon_storage": {
        "title_en": "Weapon Storage",
        "title_fa": "انبار سلاح",
        "desc_en": "Holds the weapons your weaponry builds.",
        "desc_fa": "سلاح‌هایی را که اسلحه‌سازی می‌سازد نگه می‌دارد.",
        "maxLevel": 8,
        "category": "other",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 1,
            "4": 2,
            "5": 2,
            "6": 2,
            "7": 3,
            "8": 3,
            "9": 3,
            "10": 3
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 900,
                "weaponStorage": 0
            },
            "1": {
                "cost": 400,
                "time": 120,
                "experience": 11,
                "office_level": 1,
                "health": 900,
                "weaponStorage": 5
            },
            "2": {
                "cost": 800,
                "time": 300,
                "experience": 17,
                "office_level": 2,
                "health": 1100,
                "weaponStorage": 8
            },
            "3": {
                "cost": 1600,
                "time": 720,
                "experience": 27,
                "office_level": 3,
                "health": 1300,
                "weaponStorage": 12
            },
            "4": {
                "cost": 3200,
                "time": 1680,
                "experience": 41,
                "office_level": 4,
                "health": 1600,
                "weaponStorage": 16
            },
            "5": {
                "cost": 6300,
                "time": 4200,
                "experience": 65,
                "office_level": 5,
                "health": 1900,
                "weaponStorage": 20
            },
            "6": {
                "cost": 13000,
                "time": 9900,
                "experience": 99,
                "office_level": 6,
                "health": 2200,
                "weaponStorage": 25
            },
            "7": {
                "cost": 25000,
                "time": 23700,
                "experience": 154,
                "office_level": 7,
                "health": 2700,
                "weaponStorage": 30
            },
            "8": {
                "cost": 50000,
                "time": 57600,
                "experience": 240,
                "office_level": 8,
                "health": 3200,
                "weaponStorage": 36
            }
        }
    },
    "gym": {
        "title_en": "Gym",
        "title_fa": "باشگاه",
        "desc_en": "Trains your soldiers. A higher gym lets them reach higher levels.",
        "desc_fa": "سربازان شما را تمرین می‌دهد. باشگاه بالاتر اجازه می‌دهد سربازان به سطح‌های بالاتر برسند.",
        "maxLevel": 8,
        "category": "other",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 1,
            "4": 1,
            "5": 1,
            "6": 1,
            "7": 1,
            "8": 1,
            "9": 1,
            "10": 1
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 1000
            },
            "1": {
                "cost": 500,
                "time": 120,
                "experience": 11,
                "office_level": 1,
                "health": 1000
            },
            "2": {
                "cost": 1000,
                "time": 300,
                "experience": 17,
                "office_level": 2,
                "health": 1200
            },
            "3": {
                "cost": 2100,
                "time": 720,
                "experience": 27,
                "office_level": 3,
                "health": 1400
            },
            "4": {
                "cost": 4400,
                "time": 1860,
                "experience": 43,
                "office_level": 4,
                "health": 1700
            },
            "5": {
                "cost": 9100,
                "time": 4500,
                "experience": 67,
                "office_level": 5,
                "health": 2100
            },
            "6": {
                "cost": 19000,
                "time": 11700,
                "experience": 108,
                "office_level": 6,
                "health": 2500
            },
            "7": {
                "cost": 39000,
                "time": 28800,
                "experience": 170,
                "office_level": 7,
                "health": 3000
            },
            "8": {
                "cost": 80000,
                "time": 72000,
                "experience": 268,
                "office_level": 8,
                "health": 3600
            }
        }
    },
    "weaponry": {
        "title_en": "Weaponry",
        "title_fa": "اسلحه‌سازی",
        "desc_en": "Builds the weapons your soldiers carry into a raid.",
        "desc_fa": "سلاح‌هایی را می‌سازد که سربازان شما در حمله با خود می‌برند.",
        "maxLevel": 10,
        "category": "other",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 1,
            "4": 1,
            "5": 1,
            "6": 1,
            "7": 1,
            "8": 1,
            "9": 1,
            "10": 1
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 1000
            },
            "1": {
                "cost": 600,
                "time": 180,
                "experience": 13,
                "office_level": 1,
                "health": 1000
            },
            "2": {
                "cost": 1100,
                "time": 360,
                "experience": 19,
                "office_level": 2,
                "health": 1200
            },
            "3": {
                "cost": 1900,
                "time": 720,
                "experience": 27,
                "office_level": 3,
                "health": 1400
            },
            "4": {
                "cost": 3500,
                "time": 1380,
                "experience": 37,
                "office_level": 4,
                "health": 1700
            },
            "5": {
                "cost": 6300,
                "time": 2820,
                "experience": 53,
                "office_level": 5,
                "health": 2100
            },
            "6": {
                "cost": 11000,
                "time": 5700,
                "experience": 75,
                "office_level": 6,
                "health": 2500
            },
            "7": {
                "cost": 21000,
                "time": 11100,
                "experience": 105,
                "office_level": 7,
                "health": 3000
            },
            "8": {
                "cost": 37000,
                "time": 21900,
                "experience": 148,
                "office_level": 8,
                "health": 3600
            },
            "9": {
                "cost": 67000,
                "time": 43500,
                "experience": 209,
                "office_level": 9,
                "health": 4300
            },
            "10": {
                "cost": 120000,
                "time": 86400,
                "experience": 294,
                "office_level": 10,
                "health": 5200
            }
        }
    },
    "hospital": {
        "title_en": "Hospital",
        "title_fa": "بیمارستان",
        "desc_en": "Heals wounded soldiers. Every level heals a little faster.",
        "desc_fa": "سربازان زخمی را درمان می‌کند. هر سطح کمی سریع‌تر درمان می‌کند.",
        "maxLevel": 8,
        "category": "other",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 1,
            "4": 1,
            "5": 1,
            "6": 1,
            "7": 1,
            "8": 1,
            "9": 1,
            "10": 1
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 900
            },
            "1": {
                "cost": 400,
                "time": 120,
                "experience": 11,
                "office_level": 1,
                "health": 900
            },
            "2": {
                "cost": 820,
                "time": 300,
                "experience": 17,
                "office_level": 2,
                "health": 1100
            },
            "3": {
                "cost": 1700,
                "time": 720,
                "experience": 27,
                "office_level": 3,
                "health": 1300
            },
            "4": {
                "cost": 3400,
                "time": 1680,
                "experience": 41,
                "office_level": 4,
                "health": 1600
            },
            "5": {
                "cost": 7000,
                "time": 4200,
                "experience": 65,
                "office_level": 5,
                "health": 1900
            },
            "6": {
                "cost": 14000,
                "time": 9900,
                "experience": 99,
                "office_level": 6,
                "health": 2200
            },
            "7": {
                "cost": 29000,
                "time": 23700,
                "experience": 154,
                "office_level": 7,
                "health": 2700
            },
            "8": {
                "cost": 60000,
                "time": 57600,
                "experience": 240,
                "office_level": 8,
                "health": 3200
            }
        }
    },
    "cafe": {
        "title_en": "Cafe",
        "title_fa": "کافه",
        "desc_en": "Opens a coffeeshop where players meet, chat and share troops.",
        "desc_fa": "یک قهوه‌خانه باز می‌کند که بازیکنان در آن دور هم جمع می‌شوند، گپ می‌زنند و نیرو رد و بدل می‌کنند.",
        "maxLevel": 10,
        "category": "other",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 1,
            "4": 1,
            "5": 1,
            "6": 1,
            "7": 1,
            "8": 1,
            "9": 1,
            "10": 1
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 900,
                "capacity": 0
            },
            "1": {
                "cost": 1500,
                "time": 600,
                "experience": 24,
                "office_level": 3,
                "health": 900,
                "capacity": 10
            },
            "2": {
                "cost": 2500,
                "time": 1020,
                "experience": 32,
                "office_level": 4,
                "health": 1100,
                "capacity": 15
            },
            "3": {
                "cost": 4200,
                "time": 1800,
                "experience": 42,
                "office_level": 5,
                "health": 1300,
                "capacity": 20
            },
            "4": {
                "cost": 7000,
                "time": 3120,
                "experience": 56,
                "office_level": 6,
                "health": 1600,
                "capacity": 25
            },
            "5": {
                "cost": 12000,
                "time": 5400,
                "experience": 73,
                "office_level": 7,
                "health": 1900,
                "capacity": 30
            },
            "6": {
                "cost": 19000,
                "time": 9600,
                "experience": 98,
                "office_level": 8,
                "health": 2200,
                "capacity": 35
            },
            "7": {
                "cost": 32000,
                "time": 16500,
                "experience": 128,
                "office_level": 9,
                "health": 2700,
                "capacity": 40
            },
            "8": {
                "cost": 54000,
                "time": 28500,
                "experience": 169,
                "office_level": 10,
                "health": 3200,
                "capacity": 45
            },
            "9": {
                "cost": 90000,
                "time": 49800,
                "experience": 223,
                "office_level": 10,
                "health": 3900,
                "capacity": 50
            },
            "10": {
                "cost": 150000,
                "time": 86400,
                "experience": 294,
                "office_level": 10,
                "health": 4600,
                "capacity": 60
            }
        }
    },
    "road": {
        "title_en": "Road",
        "title_fa": "جاده",
        "desc_en": "Connects buildings to the headquarters. Unconnected buildings do not work.",
        "desc_fa": "ساختمان‌ها را به مقر فرماندهی وصل می‌کند. ساختمان‌های بی‌راه کار نمی‌کنند.",
        "maxLevel": 1,
        "category": "other",
        "number_allowed": {
            "1": 30,
            "2": 40,
            "3": 50,
            "4": 60,
            "5": 70,
            "6": 80,
            "7": 90,
            "8": 100,
            "9": 110,
            "10": 120
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 200
            },
            "1": {
                "cost": 10,
                "time": 0,
                "experience": 0,
                "office_level": 1,
                "health": 200
            }
        }
    },
    "bridge": {
        "title_en": "Bridge",
        "title_fa": "پل",
        "maxLevel": 1,
        "category": "other",
        "number_allowed": {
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
                "experience": 0,
                "office_level": 0,
                "health": 300
            },
            "1": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 999,
                "health": 300
            }
        }
    },
    "gasstation": {
        "title_en": "Gas Station",
        "title_fa": "پمپ بنزین",
        "desc_en": "Earns money while your drivers fill up. Collect it before it is full.",
        "desc_fa": "با سوخت‌گیری رانندگان پول درمی‌آورد. پیش از پر شدن آن را جمع کنید.",
        "maxLevel": 10,
        "category": "small_business",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 2,
            "4": 2,
            "5": 2,
            "6": 3,
            "7": 3,
            "8": 3,
            "9": 4,
            "10": 4
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 600,
                "moneyRate": 0,
                "moneyLimit": 0
            },
            "1": {
                "cost": 200,
                "time": 60,
                "experience": 8,
                "office_level": 1,
                "health": 600,
                "moneyRate": 0.06,
                "moneyLimit": 860
            },
            "2": {
                "cost": 370,
                "time": 120,
                "experience": 11,
                "office_level": 2,
                "health": 720,
                "moneyRate": 0.078,
                "moneyLimit": 1100
            },
            "3": {
                "cost": 680,
                "time": 300,
                "experience": 17,
                "office_level": 3,
                "health": 860,
                "moneyRate": 0.101,
                "moneyLimit": 1500
            },
            "4": {
                "cost": 1300,
                "time": 600,
                "experience": 24,
                "office_level": 4,
                "health": 1000,
                "moneyRate": 0.132,
                "moneyLimit": 1900
            },
            "5": {
                "cost": 2300,
                "time": 1260,
                "experience": 35,
                "office_level": 5,
                "health": 1200,
                "moneyRate": 0.171,
                "moneyLimit": 2500
            },
            "6": {
                "cost": 4300,
                "time": 2700,
                "experience": 52,
                "office_level": 6,
                "health": 1500,
                "moneyRate": 0.223,
                "moneyLimit": 3200
            },
            "7": {
                "cost": 7900,
                "time": 5700,
                "experience": 75,
                "office_level": 7,
                "health": 1800,
                "moneyRate": 0.29,
                "moneyLimit": 4200
            },
            "8": {
                "cost": 15000,
                "time": 12600,
                "experience": 112,
                "office_level": 8,
                "health": 2100,
                "moneyRate": 0.376,
                "moneyLimit": 5400
            },
            "9": {
                "cost": 27000,
                "time": 27000,
                "experience": 164,
                "office_level": 9,
                "health": 2600,
                "moneyRate": 0.489,
                "moneyLimit": 7000
            },
            "10": {
                "cost": 50000,
                "time": 57600,
                "experience": 240,
                "office_level": 10,
                "health": 3100,
                "moneyRate": 0.636,
                "moneyLimit": 9200
            }
        }
    },
    "oil_pump": {
        "title_en": "Oil Pump",
        "title_fa": "چاه نفت",
        "desc_en": "Pumps oil, the price of every building. Collect it before it is full.",
        "desc_fa": "نفت استخراج می‌کند که بهای هر ساختمان است. پیش از پر شدن آن را جمع کنید.",
        "maxLevel": 10,
        "category": "small_business",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 2,
            "4": 2,
            "5": 3,
            "6": 3,
            "7": 3,
            "8": 4,
            "9": 4,
            "10": 5
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 600,
                "moneyRate": 0,
                "moneyLimit": 0
            },
            "1": {
                "cost": 150,
                "time": 60,
                "experience": 8,
                "office_level": 1,
                "health": 600,
                "moneyRate": 0.08,
                "moneyLimit": 860
            },
            "2": {
                "cost": 280,
                "time": 120,
                "experience": 11,
                "office_level": 2,
                "health": 720,
                "moneyRate": 0.104,
                "moneyLimit": 1100
            },
            "3": {
                "cost": 520,
                "time": 300,
                "experience": 17,
                "office_level": 3,
                "health": 860,
                "moneyRate": 0.135,
                "moneyLimit": 1500
            },
            "4": {
                "cost": 970,
                "time": 600,
                "experience": 24,
                "office_level": 4,
                "health": 1000,
                "moneyRate": 0.176,
                "moneyLimit": 1900
            },
            "5": {
                "cost": 1800,
                "time": 1260,
                "experience": 35,
                "office_level": 5,
                "health": 1200,
                "moneyRate": 0.228,
                "moneyLimit": 2500
            },
            "6": {
                "cost": 3300,
                "time": 2700,
                "experience": 52,
                "office_level": 6,
                "health": 1500,
                "moneyRate": 0.297,
                "moneyLimit": 3200
            },
            "7": {
                "cost": 6200,
                "time": 5700,
                "experience": 75,
                "office_level": 7,
                "health": 1800,
                "moneyRate": 0.386,
                "moneyLimit": 4200
            },
            "8": {
                "cost": 12000,
                "time": 12600,
                "experience": 112,
                "office_level": 8,
                "health": 2100,
                "moneyRate": 0.502,
                "moneyLimit": 5400
            },
            "9": {
                "cost": 22000,
                "time": 27000,
                "experience": 164,
                "office_level": 9,
                "health": 2600,
                "moneyRate": 0.653,
                "moneyLimit": 7100
            },
            "10": {
                "cost": 40000,
                "time": 57600,
                "experience": 240,
                "office_level": 10,
                "health": 3100,
                "moneyRate": 0.848,
                "moneyLimit": 9200
            }
        }
    },
    "circus": {
        "title_en": "Circus",
        "title_fa": "سیرک",
        "desc_en": "The show brings in money every hour.",
        "desc_fa": "نمایش هر ساعت پول به همراه دارد.",
        "maxLevel": 8,
        "category": "small_business",
        "number_allowed": {
            "1": 0,
            "2": 1,
            "3": 1,
            "4": 1,
            "5": 2,
            "6": 2,
            "7": 2,
            "8": 2,
            "9": 3,
            "10": 3
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 700,
                "moneyRate": 0,
                "moneyLimit": 0
            },
            "1": {
                "cost": 800,
                "time": 300,
                "experience": 17,
                "office_level": 2,
                "health": 700,
                "moneyRate": 0.12,
                "moneyLimit": 2200
            },
            "2": {
                "cost": 1500,
                "time": 660,
                "experience": 26,
                "office_level": 3,
                "health": 840,
                "moneyRate": 0.156,
                "moneyLimit": 2800
            },
            "3": {
                "cost": 2700,
                "time": 1320,
                "experience": 36,
                "office_level": 4,
                "health": 1000,
                "moneyRate": 0.203,
                "moneyLimit": 3700
            },
            "4": {
                "cost": 5100,
                "time": 2880,
                "experience": 54,
                "office_level": 5,
                "health": 1200,
                "moneyRate": 0.264,
                "moneyLimit": 4800
            },
            "5": {
                "cost": 9400,
                "time": 6000,
                "experience": 77,
                "office_level": 6,
                "health": 1500,
                "moneyRate": 0.343,
                "moneyLimit": 6200
            },
            "6": {
                "cost": 17000,
                "time": 12900,
                "experience": 114,
                "office_level": 7,
                "health": 1700,
                "moneyRate": 0.446,
                "moneyLimit": 8000
            },
            "7": {
                "cost": 32000,
                "time": 27300,
                "experience": 165,
                "office_level": 8,
                "health": 2100,
                "moneyRate": 0.579,
                "moneyLimit": 10000
            },
            "8": {
                "cost": 60000,
                "time": 57600,
                "experience": 240,
                "office_level": 9,
                "health": 2500,
                "moneyRate": 0.753,
                "moneyLimit": 14000
            }
        }
    },
    "hotel": {
        "title_en": "Hotel",
        "title_fa": "هتل",
        "desc_en": "Guests pay well. A slow but large income.",
        "desc_fa": "مهمان‌ها خوب پول می‌دهند. درآمدی کند اما زیاد.",
        "maxLevel": 8,
        "category": "small_business",
        "number_allowed": {
            "1": 0,
            "2": 0,
            "3": 1,
            "4": 1,
            "5": 1,
            "6": 2,
            "7": 2,
            "8": 2,
            "9": 2,
            "10": 3
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 900,
                "moneyRate": 0,
                "moneyLimit": 0
            },
            "1": {
                "cost": 2000,
                "time": 600,
                "experience": 24,
                "office_level": 3,
                "health": 900,
                "moneyRate": 0.2,
                "moneyLimit": 4300
            },
            "2": {
                "cost": 3500,
                "time": 1200,
                "experience": 35,
                "office_level": 4,
                "health": 1100,
                "moneyRate": 0.26,
                "moneyLimit": 5600
            },
            "3": {
                "cost": 6100,
                "time": 2340,
                "experience": 48,
                "office_level": 5,
                "health": 1300,
                "moneyRate": 0.338,
                "moneyLimit": 7300
            },
            "4": {
                "cost": 11000,
                "time": 4800,
                "experience": 69,
                "office_level": 6,
                "health": 1600,
                "moneyRate": 0.439,
                "moneyLimit": 9500
            },
            "5": {
                "cost": 19000,
                "time": 9300,
                "experience": 96,
                "office_level": 7,
                "health": 1900,
                "moneyRate": 0.571,
                "moneyLimit": 12000
            },
            "6": {
                "cost": 33000,
                "time": 18300,
                "experience": 135,
                "office_level": 8,
                "health": 2200,
                "moneyRate": 0.743,
                "moneyLimit": 16000
            },
            "7": {
                "cost": 57000,
                "time": 36300,
                "experience": 191,
                "office_level": 9,
                "health": 2700,
                "moneyRate": 0.965,
                "moneyLimit": 21000
            },
            "8": {
                "cost": 100000,
                "time": 72000,
                "experience": 268,
                "office_level": 10,
                "health": 3200,
                "moneyRate": 1.255,
                "moneyLimit": 27000
            }
        }
    },
    "restaurant": {
        "title_en": "Restaurant",
        "title_fa": "رستوران",
        "desc_en": "Feeds the neighbourhood and fills your bank.",
        "desc_fa": "محله را سیر می‌کند و بانک شما را پر.",
        "maxLevel": 8,
        "category": "small_business",
        "number_allowed": {
            "1": 0,
            "2": 1,
            "3": 1,
            "4": 2,
            "5": 2,
            "6": 2,
            "7": 3,
            "8": 3,
            "9": 3,
            "10": 3
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 800,
                "moneyRate": 0,
                "moneyLimit": 0
            },
            "1": {
                "cost": 1200,
                "time": 420,
                "experience": 20,
                "office_level": 2,
                "health": 800,
                "moneyRate": 0.15,
                "moneyLimit": 2700
            },
            "2": {
                "cost": 2200,
                "time": 840,
                "experience": 29,
                "office_level": 3,
                "health": 960,
                "moneyRate": 0.195,
                "moneyLimit": 3500
            },
            "3": {
                "cost": 4000,
                "time": 1800,
                "experience": 42,
                "office_level": 4,
                "health": 1200,
                "moneyRate": 0.254,
                "moneyLimit": 4600
            },
            "4": {
                "cost": 7300,
                "time": 3600,
                "experience": 60,
                "office_level": 5,
                "health": 1400,
                "moneyRate": 0.33,
                "moneyLimit": 5900
            },
            "5": {
                "cost": 13000,
                "time": 7500,
                "experience": 87,
                "office_level": 6,
                "health": 1700,
                "moneyRate": 0.428,
                "moneyLimit": 7700
            },
            "6": {
                "cost": 24000,
                "time": 15300,
                "experience": 124,
                "office_level": 7,
                "health": 2000,
                "moneyRate": 0.557,
                "moneyLimit": 10000
            },
            "7": {
                "cost": 44000,
                "time": 31500,
                "experience": 177,
                "office_level": 8,
                "health": 2400,
                "moneyRate": 0.724,
                "moneyLimit": 13000
            },
            "8": {
                "cost": 80000,
                "time": 64800,
                "experience": 255,
                "office_level": 9,
                "health": 2900,
                "moneyRate": 0.941,
                "moneyLimit": 17000
            }
        }
    },
    "turret": {
        "title_en": "Turret",
        "title_fa": "مسلسل",
        "desc_en": "Fires fast at the closest attacker.",
        "desc_fa": "به نزدیک‌ترین مهاجم سریع شلیک می‌کند.",
        "maxLevel": 10,
        "category": "defense",
        "number_allowed": {
            "1": 1,
            "2": 2,
            "3": 2,
            "4": 3,
            "5": 3,
            "6": 4,
            "7": 4,
            "8": 5,
            "9": 5,
            "10": 6
        },
        "range": 8,
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 600,
                "dps": 0
            },
            "1": {
                "cost": 250,
                "time": 300,
                "experience": 17,
                "office_level": 1,
                "health": 600,
                "dps": 18
            },
            "2": {
                "cost": 470,
                "time": 540,
                "experience": 23,
                "office_level": 2,
                "health": 720,
                "dps": 22
            },
            "3": {
                "cost": 870,
                "time": 1080,
                "experience": 33,
                "office_level": 3,
                "health": 860,
                "dps": 26
            },
            "4": {
                "cost": 1600,
                "time": 1980,
                "experience": 44,
                "office_level": 4,
                "health": 1000,
                "dps": 31
            },
            "5": {
                "cost": 3100,
                "time": 3600,
                "experience": 60,
                "office_level": 5,
                "health": 1200,
                "dps": 37
            },
            "6": {
                "cost": 5700,
                "time": 6900,
                "experience": 83,
                "office_level": 6,
                "health": 1500,
                "dps": 45
            },
            "7": {
                "cost": 11000,
                "time": 13200,
                "experience": 115,
                "office_level": 7,
                "health": 1800,
                "dps": 54
            },
            "8": {
                "cost": 20000,
                "time": 24600,
                "experience": 157,
                "office_level": 8,
                "health": 2100,
                "dps": 64
            },
            "9": {
                "cost": 37000,
                "time": 46200,
                "experience": 215,
                "office_level": 9,
                "health": 2600,
                "dps": 77
            },
            "10": {
                "cost": 70000,
                "time": 86400,
                "experience": 294,
                "office_level": 10,
                "health": 3100,
                "dps": 93
            }
        }
    },
    "watch_tower": {
        "title_en": "Watch Tower",
        "title_fa": "برج دیده‌بانی",
        "desc_en": "A rifleman who hits from far away.",
        "desc_fa": "تک‌تیراندازی که از دور می‌زند.",
        "maxLevel": 10,
        "category": "defense",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 2,
            "4": 2,
            "5": 3,
            "6": 3,
            "7": 3,
            "8": 4,
            "9": 4,
            "10": 4
        },
        "range": 11,
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 550,
                "dps": 0
            },
            "1": {
                "cost": 350,
                "time": 360,
                "experience": 19,
                "office_level": 1,
                "health": 550,
                "dps": 14
            },
            "2": {
                "cost": 640,
                "time": 660,
                "experience": 26,
                "office_level": 2,
                "health": 660,
                "dps": 17
            },
            "3": {
                "cost": 1200,
                "time": 1200,
                "experience": 35,
                "office_level": 3,
                "health": 790,
                "dps": 20
            },
            "4": {
                "cost": 2100,
                "time": 2220,
                "experience": 47,
                "office_level": 4,
                "health": 950,
                "dps": 24
            },
            "5": {
                "cost": 3900,
                "time": 4200,
                "experience": 65,
                "office_level": 5,
                "health": 1100,
                "dps": 29
            },
            "6": {
                "cost": 7200,
                "time": 7500,
                "experience": 87,
                "office_level": 6,
                "health": 1400,
                "dps": 35
            },
            "7": {
                "cost": 13000,
                "time": 13800,
                "experience": 117,
                "office_level": 7,
                "health": 1600,
                "dps": 42
            },
            "8": {
                "cost": 24000,
                "time": 25500,
                "experience": 160,
                "office_level": 8,
                "health": 2000,
                "dps": 50
            },
            "9": {
                "cost": 44000,
                "time": 47100,
                "experience": 217,
                "office_level": 9,
                "health": 2400,
                "dps": 60
            },
            "10": {
                "cost": 80000,
                "time": 86400,
                "experience": 294,
                "office_level": 10,
                "health": 2800,
                "dps": 72
            }
        }
    },
    "canon": {
        "title_en": "Canon",
        "title_fa": "توپ",
        "desc_en": "Its shells splash over the tiles around the target.",
        "desc_fa": "گلوله‌هایش خانه‌های اطراف هدف را هم می‌زند.",
        "maxLevel": 8,
        "category": "defense",
        "number_allowed": {
            "1": 0,
            "2": 1,
            "3": 1,
            "4": 2,
            "5": 2,
            "6": 2,
            "7": 3,
            "8": 3,
            "9": 3,
            "10": 4
        },
        "range": 7,
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 800,
                "dps": 0
            },
            "1": {
                "cost": 900,
                "time": 600,
                "experience": 24,
                "office_level": 2,
                "health": 800,
                "dps": 20
            },
            "2": {
                "cost": 1800,
                "time": 1200,
                "experience": 35,
                "office_level": 3,
                "health": 960,
                "dps": 24
            },
            "3": {
                "cost": 3600,
                "time": 2460,
                "experience": 50,
                "office_level": 4,
                "health": 1200,
                "dps": 29
            },
            "4": {
                "cost": 7100,
                "time": 5100,
                "experience": 71,
                "office_level": 5,
                "health": 1400,
                "dps": 35
            },
            "5": {
                "cost": 14000,
                "time": 10200,
                "experience": 101,
                "office_level": 6,
                "health": 1700,
                "dps": 41
            },
            "6": {
                "cost": 28000,
                "time": 21000,
                "experience": 145,
                "office_level": 7,
                "health": 2000,
                "dps": 50
            },
            "7": {
                "cost": 55000,
                "time": 42600,
                "experience": 206,
                "office_level": 8,
                "health": 2400,
                "dps": 60
            },
            "8": {
                "cost": 110000,
                "time": 86400,
                "experience": 294,
                "office_level": 9,
                "health": 2900,
                "dps": 72
            }
        }
    },
    "rocketLauncher": {
        "title_en": "Rocket Launcher",
        "title_fa": "موشک‌انداز",
        "desc_en": "Heavy rockets against single strong attackers.",
        "desc_fa": "موشک‌های سنگین علیه مهاجمان قوی.",
        "maxLevel": 8,
        "category": "defense",
        "number_allowed": {
            "1": 0,
            "2": 0,
            "3": 1,
            "4": 1,
            "5": 2,
            "6": 2,
            "7": 2,
            "8": 3,
            "9": 3,
            "10": 3
        },
        "range": 9,
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 750,
                "dps": 0
            },
            "1": {
                "cost": 1800,
                "time": 900,
                "experience": 30,
                "office_level": 3,
                "health": 750,
                "dps": 32
            },
            "2": {
                "cost": 3400,
                "time": 1740,
                "experience": 42,
                "office_level": 4,
                "health": 900,
                "dps": 38
            },
            "3": {
                "cost": 6400,
                "time": 3300,
                "experience": 57,
                "office_level": 5,
                "health": 1100,
                "dps": 46
            },
            "4": {
                "cost": 12000,
                "time": 6300,
                "experience": 79,
                "office_level": 6,
                "health": 1300,
                "dps": 55
            },
            "5": {
                "cost": 23000,
                "time": 12300,
                "experience": 111,
                "office_level": 7,
                "health": 1600,
                "dps": 66
            },
            "6": {
                "cost": 42000,
                "time": 23400,
                "experience": 153,
                "office_level": 8,
                "health": 1900,
                "dps": 80
            },
            "7": {
                "cost": 80000,
                "time": 45000,
                "experience": 212,
                "office_level": 9,
                "health": 2200,
                "dps": 96
            },
            "8": {
                "cost": 150000,
                "time": 86400,
                "experience": 294,
                "office_level": 10,
                "health": 2700,
                "dps": 115
            }
        }
    },
    "electro": {
        "title_en": "Electric Tower",
        "title_fa": "برج برق",
        "desc_en": "Throws lightning at everyone standing on a tile.",
        "desc_fa": "به همه کسانی که روی یک خانه ایستاده‌اند صاعقه می‌زند.",
        "maxLevel": 6,
        "category": "defense",
        "number_allowed": {
            "1": 0,
            "2": 0,
            "3": 0,
            "4": 0,
            "5": 1,
            "6": 1,
            "7": 2,
            "8": 2,
            "9": 2,
            "10": 3
        },
        "range": 6,
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 900,
                "dps": 0
            },
            "1": {
                "cost": 12000,
                "time": 3600,
                "experience": 60,
                "office_level": 5,
                "health": 900,
                "dps": 40
            },
            "2": {
                "cost": 21000,
                "time": 6900,
                "experience": 83,
                "office_level": 6,
                "health": 1100,
                "dps": 48
            },
            "3": {
                "cost": 37000,
                "time": 12900,
                "experience": 114,
                "office_level": 7,
                "health": 1300,
                "dps": 58
            },
            "4": {
                "cost": 65000,
                "time": 24300,
                "experience": 156,
                "office_level": 8,
                "health": 1600,
                "dps": 69
            },
            "5": {
                "cost": 110000,
                "time": 45900,
                "experience": 214,
                "office_level": 9,
                "health": 1900,
                "dps": 83
            },
            "6": {
                "cost": 200000,
                "time": 86400,
                "experience": 294,
                "office_level": 10,
                "health": 2200,
                "dps": 100
            }
        }
    },
    "dynamite": {
        "title_en": "Dynamite",
        "title_fa": "دینامیت",
        "desc_en": "A hidden charge that goes off when attackers come near.",
        "desc_fa": "خرج پنهانی که با نزدیک شدن مهاجمان منفجر می‌شود.",
        "maxLevel": 5,
        "category": "defense",
        "number_allowed": {
            "1": 0,
            "2": 1,
            "3": 2,
            "4": 2,
            "5": 3,
            "6": 3,
            "7": 4,
            "8": 4,
            "9": 5,
            "10": 5
        },
        "range": 2,
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 50,
                "dps": 0
            },
            "1": {
                "cost": 300,
                "time": 60,
                "experience": 8,
                "office_level": 2,
                "health": 50,
                "dps": 150
            },
            "2": {
                "cost": 570,
                "time": 180,
                "experience": 13,
                "office_level": 2,
                "health": 55,
                "dps": 195
            },
            "3": {
                "cost": 1100,
                "time": 480,
                "experience": 22,
                "office_level": 3,
                "health": 60,
                "dps": 254
            },
            "4": {
                "cost": 2100,
                "time": 1320,
                "experience": 36,
                "office_level": 3,
                "health": 65,
                "dps": 330
            },
            "5": {
                "cost": 4000,
                "time": 3600,
                "experience": 60,
                "office_level": 4,
                "health": 75,
                "dps": 428
            }
        }
    },
    "barrel": {
        "title_en": "Barrel",
        "title_fa": "بشکه",
        "desc_en": "Blows up the attackers around it when it is shot.",
        "desc_fa": "وقتی به آن شلیک شود مهاجمان اطرافش را منفجر می‌کند.",
        "maxLevel": 5,
        "category": "defense",
        "number_allowed": {
            "1": 1,
            "2": 2,
            "3": 3,
            "4": 3,
            "5": 4,
            "6": 4,
            "7": 5,
            "8": 5,
            "9": 6,
            "10": 6
        },
        "range": 2,
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 200,
                "dps": 0
            },
            "1": {
                "cost": 200,
                "time": 60,
                "experience": 8,
                "office_level": 1,
                "health": 200,
                "dps": 100
            },
            "2": {
                "cost": 390,
                "time": 180,
                "experience": 13,
                "office_level": 1,
                "health": 240,
                "dps": 130
            },
            "3": {
                "cost": 770,
                "time": 480,
                "experience": 22,
                "office_level": 2,
                "health": 290,
                "dps": 169
            },
            "4": {
                "cost": 1500,
                "time": 1320,
                "experience": 36,
                "office_level": 2,
                "health": 350,
                "dps": 220
            },
            "5": {
                "cost": 3000,
                "time": 3600,
                "experience": 60,
                "office_level": 3,
                "health": 410,
                "dps": 286
            }
        }
    },
    "fountain": {
        "title_en": "Fountain",
        "title_fa": "فواره",
        "desc_en": "Makes your streets look good.",
        "desc_fa": "خیابان‌های شما را زیبا می‌کند.",
        "maxLevel": 1,
        "category": "decoration",
        "number_allowed": {
            "1": 1,
            "2": 1,
            "3": 2,
            "4": 2,
            "5": 2,
            "6": 3,
            "7": 3,
            "8": 3,
            "9": 4,
            "10": 4
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 400
            },
            "1": {
                "cost": 500,
                "time": 30,
                "experience": 5,
                "office_level": 1,
                "health": 400
            }
        }
    },
    "monument_ww2": {
        "title_en": "War Monument",
        "title_fa": "بنای یادبود جنگ",
        "desc_en": "Remembers the old fights of the city.",
        "desc_fa": "یادآور نبردهای قدیمی شهر.",
        "maxLevel": 1,
        "category": "decoration",
        "number_allowed": {
            "1": 0,
            "2": 0,
            "3": 1,
            "4": 1,
            "5": 1,
            "6": 1,
            "7": 2,
            "8": 2,
            "9": 2,
            "10": 2
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 600
            },
            "1": {
                "cost": 3000,
                "time": 60,
                "experience": 8,
                "office_level": 3,
                "health": 600
            }
        }
    },
    "tree1": {
        "title_en": "Tree",
        "title_fa": "درخت",
        "desc_en": "A bit of green between the streets.",
        "desc_fa": "کمی سبزی میان خیابان‌ها.",
        "maxLevel": 1,
        "category": "decoration",
        "number_allowed": {
            "1": 4,
            "2": 6,
            "3": 8,
            "4": 10,
            "5": 12,
            "6": 14,
            "7": 16,
            "8": 18,
            "9": 20,
            "10": 20
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 100
            },
            "1": {
                "cost": 50,
                "time": 5,
                "experience": 2,
                "office_level": 1,
                "health": 100
            }
        }
    },
    "tree2": {
        "title_en": "Pine",
        "title_fa": "کاج",
        "desc_en": "A bit of green between the streets.",
        "desc_fa": "کمی سبزی میان خیابان‌ها.",
        "maxLevel": 1,
        "category": "decoration",
        "number_allowed": {
            "1": 4,
            "2": 6,
            "3": 8,
            "4": 10,
            "5": 12,
            "6": 14,
            "7": 16,
            "8": 18,
            "9": 20,
            "10": 20
        },
        "upgrades": {
            "0": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 0,
                "health": 100
            },
            "1": {
                "cost": 50,
                "time": 5,
                "experience": 2,
                "office_level": 1,
                "health": 100
            }
        }
    },
    "home": {
        "title_en": "House",
        "title_fa": "خانه",
        "maxLevel": 1,
        "category": "decoration",
        "number_allowed": {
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
                "experience": 0,
                "office_level": 0,
                "health": 500
            },
            "1": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 999,
                "health": 500
            }
        }
    },
    "unknown": {
        "title_en": "Building",
        "title_fa": "ساختمان",
        "maxLevel": 1,
        "category": "other",
        "number_allowed": {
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
                "experience": 0,
                "office_level": 0,
                "health": 100
            },
            "1": {
                "cost": 0,
                "time": 0,
                "experience": 0,
                "office_level": 999,
                "health": 100
            }
        }
    }
}
