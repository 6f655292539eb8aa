{
    "rockefeller": {
        "title_en": "Rockefeller",
        "title_fa": "راکفلر",
        "items": {
            "1": {
                "reward": 10,
                "desc_en": "Earn 10000 money",
                "desc_fa": "۱۰۰۰۰ پول به دست بیاور"
            },
            "2": {
                "reward": 25,
                "desc_en": "Earn 50000 money",
                "desc_fa": "۵۰۰۰۰ پول به دست بیاور"
            },
            "3": {
                "reward": 60,
                "desc_en": "Earn 500000 money",
                "desc_fa": "۵۰۰۰۰۰ پول به دست بیاور"
            }
        }
    },
    "banker": {
        "title_en": "Banker",
        "title_fa": "بانکدار",
        "items": {
            "1": {
                "reward": 10,
                "desc_en": "Upgrade a bank to level 2",
                "desc_fa": "بانکی را به سطح ۲ برسان"
            },
            "2": {
                "reward": 25,
                "desc_en": "Upgrade a bank to level 4",
                "desc_fa": "بانکی را به سطح ۴ برسان"
            },
            "3": {
                "reward": 60,
                "desc_en": "Upgrade a bank to level 5",
                "desc_fa": "بانکی را به سطح ۵ برسان"
            }
        }
    },
    "oil_master": {
        "title_en": "Oil master",
        "title_fa": "استاد نفت",
        "items": {
            "1": {
                "reward": 10,
                "desc_en": "Earn 10000 oil",
                "desc_fa": "۱۰۰۰۰ نفت به دست بیاور"
            },
            "2": {
                "reward": 25,
                "desc_en": "Earn 50000 oil",
                "desc_fa": "۵۰۰۰۰ نفت به دست بیاور"
            },
            "3": {
                "reward": 60,
                "desc_en": "Earn 500000 oil",
                "desc_fa": "۵۰۰۰۰۰ نفت به دست بیاور"
            }
        }
    },
    "the_boss": {
        "title_en": "The boss",
        "title_fa": "رئیس",
        "items": {
            "1": {
                "reward": 10,
                "desc_en": "Upgrade the office to level 3",
                "desc_fa": "دفتر را به سطح ۳ برسان"
            },
            "2": {
                "reward": 25,
                "desc_en": "Upgrade the office to level 6",
                "desc_fa": "دفتر را به سطح ۶ برسان"
            },
            "3": {
                "reward": 60,
                "desc_en": "Upgrade the office to level 10",
                "desc_fa": "دفتر را به سطح ۱۰ برسان"
            }
        }
    },
    "mayor": {
        "title_en": "Mayor",
        "title_fa": "شهردار",
        "items": {
            "1": {
                "reward": 10,
                "desc_en": "Build 20 roads",
                "desc_fa": "۲۰ جاده بساز"
            },
            "2": {
                "reward": 25,
                "desc_en": "Build 40 roads",
                "desc_fa": "۴۰ جاده بساز"
            },
            "3": {
                "reward": 60,
                "desc_en": "Build 60 roads",
                "desc_fa": "۶۰ جاده بساز"
            }
        }
    },
    "gentleman": {
        "title_en": "Gentleman",
        "title_fa": "جنتلمن",
        "items": {
            "1": {
                "reward": 10,
                "desc_en": "Reach 50 respect",
                "desc_fa": "به ۵۰ احترام برس"
            },
            "2": {
                "reward": 25,
                "desc_en": "Reach 200 respect",
                "desc_fa": "به ۲۰۰ احترام برس"
            },
            "3": {
                "reward": 60,
                "desc_en": "Reach 400 respect",
                "desc_fa": "به ۴۰۰ احترام برس"
            }
        }
    },
    "fighter": {
        "title_en": "Fighter",
        "title_fa": "جنگجو",
        "items": {
            "1": {
                "reward": 10,
                "desc_en": "Win 10 attacks",
                "desc_fa": "۱۰ حمله را ببر"
            },
            "2": {
                "reward": 25,
                "desc_en": "Win 100 attacks",
                "desc_fa": "۱۰۰ حمله را ببر"
            },
            "3": {
                "reward": 60,
                "desc_en": "Win 500 attacks",
                "desc_fa": "۵۰۰ حمله را ببر"
            }
        }
    }
}
