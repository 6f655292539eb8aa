{
    "ok": "OK",
    "profile": "Profile",
    "view_map": "View map",
    "total_storage": "Total storage:",
    "ago": "ago",
    "later": "later",
    "bank_full": "Your bank is full",
    "oil_full": "Your oil storage is full",
    "cannot_put_here": "You cannot build here",
    "connection_fail": "Could not reach the server. Please try again.",
    "server_maintenance": "The server is under maintenance. Please come back in %XXX%.",
    "consistency_failed": "Your game fell out of step with the server. It will load again.",
    "you_are_inactive": "You have been away for a while.",
    "upgrade_completed": "Your upgrade is complete!",
    "heal_completed": "Your soldiers are healed!"
}
