// The page around the program: the screen element sized to the viewport at the window's
// proportions, the program started in it, the service worker registered for visits without
// a network. The program scales its 809 x 490 window to whatever size the element has.
"use strict";

const kWindow = { width: 809, height: 490 };

// The page's few words in the program's language: English for English, German otherwise.
const kEnglish = (navigator.languages && navigator.languages[0] || navigator.language || "")
    .toLowerCase().startsWith("en");
const kTexts = kEnglish ? {
    loading: "Mirelda is loading …", ended: "Mirelda has ended", failed: "Mirelda could not start: ",
} : {
    loading: "Mirelda wird geladen …", ended: "Mirelda wurde beendet", failed: "Mirelda konnte nicht starten: ",
};

// Whole CSS pixels, so that the program's scale is exact and its edges fall on pixels.
function fitScreen() {
    const screen = document.getElementById("screen");
    const viewport = window.visualViewport || { width: window.innerWidth, height: window.innerHeight };
    const width = Math.max(1, Math.floor(Math.min(viewport.width,
                                                  viewport.height * kWindow.width / kWindow.height)));
    const height = Math.max(1, Math.round(width * kWindow.height / kWindow.width));
    screen.style.width = width + "px";
    screen.style.height = height + "px";
}

async function startProgram() {
    fitScreen();
    window.addEventListener("resize", fitScreen);
    if (window.visualViewport)
        window.visualViewport.addEventListener("resize", fitScreen);
    const status = document.getElementById("status");
    const screen = document.getElementById("screen");
    document.documentElement.lang = kEnglish ? "en" : "de";
    status.textContent = kTexts.loading;
    try {
        await qtLoad({
            qt: {
                entryFunction: window.mirelda_entry,
                containerElements: [screen],
                onLoaded: () => { status.hidden = true; },
                onExit: exit => {
                    status.textContent = kTexts.ended +
                        (exit.code !== undefined ? " (" + exit.code + ")" : "") + ".";
                    status.hidden = false;
                },
            },
        });
    } catch (e) {
        status.textContent = kTexts.failed + e;
        console.error(e);
    }
}

if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("sw.js").catch(e => console.warn("no service worker:", e));
}
window.addEventListener("load", startProgram);
