{
    "ok": "تایید",
    "profile": "پروفایل",
    "view_map": "دیدن نقشه",
    "total_storage": "ظرفیت کل:",
    "ago": "پیش",
    "later": "بعد",
    "bank_full": "بانک پر است",
    "oil_full": "انبار نفت پر است",
    "cannot_put_here": "اینجا نمی‌توان ساخت",
    "connection_fail": "ارتباط با سرور برقرار نشد. لطفا دوباره تلاش کنید.",
    "server_maintenance": "سرور در حال تعمیر است. لطفا %XXX% دیگر برگردید.",
    "consistency_failed": "بازی با سرور هماهنگ نبود و دوباره بارگذاری می‌شود.",
    "you_are_inactive": "مدتی در بازی نبودید.",
    "upgrade_completed": "ارتقا تمام شد!",
    "heal_completed": "سربازان شما درمان شدند!"
}
