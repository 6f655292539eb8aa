// placeholder, replaced by the stand-in server
