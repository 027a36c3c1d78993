// placeholder so the library has a source before the shapes land
