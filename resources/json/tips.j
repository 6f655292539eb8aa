{
  "tip1": "Build roads to your buildings: a building no road reaches stays grey and does not work.",
  "tip2": "Upgrade your office first: it decides how far every other building can grow.",
  "tip3": "Only one building job runs at a time. Use gems to finish it early.",
  "tip4": "Oil pays for buildings and upgrades; money pays for soldiers and weapons.",
  "tip5": "Full storages waste income. Build a bank and an oil storage to hold more.",
  "tip6": "Defenses cover only the tiles in their range. Place them where raiders will come.",
  "tip7": "A hospital heals wounded soldiers over time, for a little money.",
  "tip8": "Join a gang to ask for troops, money and oil in the gang chat.",
  "tip9": "Watch the replay of an attack on your base to see where your defense is weak.",
  "tip10": "Small businesses earn money on their own. Tap them to collect it."
}
