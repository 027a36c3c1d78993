// main.mjs -- the page's script in its test build (web/bundle.mjs --test-hooks): the page as
// src/main.mjs starts it, with the hooks the page's tests use (page_hooks.mjs) around it.
import { startApp } from '../../src/app.mjs';
import { startControllers } from '../../src/controllers.mjs';
import { pressKey } from '../../src/keys.mjs';
import { loadProgram } from '../../src/loading.mjs';
import { startPage } from '../../src/page.mjs';
import { startTouch } from '../../src/touch.mjs';
import { installPageHooks, keptPress } from './page_hooks.mjs';

startPage();
const press = keptPress(pressKey);
startTouch(press);
startControllers(press);
installPageHooks();
loadProgram();
startApp();
