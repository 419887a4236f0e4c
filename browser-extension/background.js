// "Download with Morvane": hands the page, link or video the user chose to the program
// through its native messaging host. Only http(s) addresses are sent; the host checks
// them again and never runs anything a message says.
"use strict";

const api = globalThis.browser ?? globalThis.chrome;
const HOST = "org.morvane.videodownloader";
const MENU_ID = "download-with-morvane";
const MAX_LINK = 8192;

function webLink(text) {
  if (typeof text !== "string" || text.length === 0 || text.length > MAX_LINK) return null;
  try {
    const url = new URL(text);
    return url.protocol === "http:" || url.protocol === "https:" ? url.href : null;
  } catch (e) {
    return null;
  }
}

// A video's own source is often a blob: or a stream piece; the page then names the video.
function chosenLink(info, tab) {
  const candidates = [];
  if (info.linkUrl) candidates.push(info.linkUrl);
  if (info.mediaType === "video" && info.srcUrl) candidates.push(info.srcUrl);
  candidates.push(info.pageUrl, info.frameUrl, tab && tab.url);
  for (const c of candidates) {
    const link = webLink(c);
    if (link) return link;
  }
  return null;
}

function tell(tabId, ok, text) {
  if (!api.action) return;
  const details = tabId === undefined ? {} : { tabId };
  api.action.setBadgeText({ ...details, text: ok ? "\u2713" : "!" });
  api.action.setBadgeBackgroundColor({ ...details, color: ok ? "#2e7d32" : "#c62828" });
  api.action.setTitle({ ...details, title: text });
}

async function send(link, tabId) {
  if (!link) {
    tell(tabId, false, "Download with Morvane: this page has no web link to send.");
    return { ok: false, error: "no web link" };
  }
  try {
    const answer = await api.runtime.sendNativeMessage(HOST, { action: "add", url: link });
    if (answer && answer.ok === true) {
      tell(tabId, true, "Sent to Morvane Video Downloader");
      return answer;
    }
    const error = (answer && typeof answer.error === "string") ? answer.error : "no answer";
    tell(tabId, false, "Morvane Video Downloader: " + error);
    return { ok: false, error };
  } catch (e) {
    // No host installed, or the browser refused the connection.
    tell(tabId, false, "Morvane Video Downloader is not installed for this browser.");
    return { ok: false, error: String(e && e.message || e) };
  }
}

api.runtime.onInstalled.addListener(() => {
  api.contextMenus.create({
    id: MENU_ID,
    title: "Download with Morvane",
    contexts: ["page", "link", "video"],
  });
});

api.contextMenus.onClicked.addListener((info, tab) => {
  if (info.menuItemId === MENU_ID) send(chosenLink(info, tab), tab && tab.id);
});

api.action.onClicked.addListener((tab) => {
  send(webLink(tab && tab.url), tab && tab.id);
});

// For tests and other parts of the extension: the same road as the menu.
globalThis.downloadWithMorvane = send;
