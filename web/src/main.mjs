// main.mjs -- the page's script (the build bundles it and what it imports into page.js): the
// page, its touch controls and game controllers, then the program, and the app's service worker.
import { startApp } from './app.mjs';
import { pressKey } from './keys.mjs';
import { startControllers } from './controllers.mjs';
import { loadProgram } from './loading.mjs';
import { startPage } from './page.mjs';
import { startTouch } from './touch.mjs';

startPage();
startTouch(pressKey);
startControllers(pressKey);
loadProgram();
startApp();
