// placeholder, replaced by the host bridge
