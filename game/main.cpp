// main.cpp -- placeholder entry until the game's spine lands.
int main() { return 0; }
