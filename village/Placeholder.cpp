// placeholder so the folder library has a source; removed once the folder has real sources
