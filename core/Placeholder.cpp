// placeholder so the folder library has a source
