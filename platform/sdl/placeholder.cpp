// placeholder so the library has a source before the window host lands
