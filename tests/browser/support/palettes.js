"use strict";
// The page's colour roles in either scheme, as the phone's setting picks them.
const PALETTES = {
  light: { bg: "#f6f4ef", card: "#ffffff", line: "#e2ded4", text: "#22211e", dim: "#6f6a60", gold: "#b8892a", "gold-bg": "#f3e6c4", ok: "#2e8b46", err: "#c0453b", bar: "#e8e2d4", link: "#7d5a12" },
  dark: { bg: "#1a1a20", card: "#26262e", line: "#3a3a45", text: "#e8e6e0", dim: "#96938c", gold: "#d4a94a", "gold-bg": "#3a3222", ok: "#5cb85c", err: "#e08a7a", bar: "#33333d", link: "#d4a94a" },
};

// A colour as getComputedStyle reports it.
const rgb = (hex) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(", ")})`;

// Every custom property the style sheets give the page's root, by name
// without its "--". What a script sets on the root itself is layout, not
// colour, and is left out.
const readPalette = (page) =>
  page.evaluate(() => {
    const root = document.documentElement;
    const style = getComputedStyle(root);
    return Object.fromEntries(
      [...style]
        .filter((name) => name.startsWith("--") && !root.style.getPropertyValue(name))
        .map((name) => [name.slice(2), style.getPropertyValue(name).trim()]),
    );
  });

// The colours the page paints, by name: for each, the element's selector
// and the computed style property to read.
const readPainted = (page, wanted) =>
  page.evaluate(
    (what) =>
      Object.fromEntries(
        Object.entries(what).map(([name, [selector, property]]) => [
          name,
          getComputedStyle(document.querySelector(selector))[property],
        ]),
      ),
    wanted,
  );

module.exports = { PALETTES, rgb, readPalette, readPainted };
