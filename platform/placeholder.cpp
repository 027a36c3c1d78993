// placeholder so the library has a source before the services land
