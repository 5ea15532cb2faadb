#include "window.h"

#include "address.h"
#include "download_name.h"
#include "paths.h"
#include "platform.h"

#include <filesystem>
#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <webkit2/webkit2.h>

#ifndef ZELVAR_RUNTIME_URL
#define ZELVAR_RUNTIME_URL "https://developer.microsoft.com/microsoft-edge/webview2/"
#endif

namespace zelvar {

namespace {

constexpr const char *kTitle = "الزلفار - نظام المصنع";
constexpr const char *kMissingText = "البرنامج محتاج مكوّن Microsoft Edge WebView2، وهو مش متسطّب على الجهاز ده.\n"
                                     "\n"
                                     "نزّله من صفحة مايكروسوفت (اسمه Evergreen Bootstrapper، حجمه صغير ومجاني) وبعدها "
                                     "افتح البرنامج تاني:\n" ZELVAR_RUNTIME_URL;
constexpr int kWidth = 1440;
constexpr int kHeight = 940;
constexpr guint kFlushTimeoutSeconds = 5;
// A pop-up view that never navigates anywhere is dropped after this long.
constexpr guint kPopupSeconds = 30;
constexpr const char *kDownloadPath = "zelvar-path";
constexpr const char *kDownloadFailed = "zelvar-failed";
constexpr const char *kDownloadSource = "zelvar-source";

// Defines the page's quillSave over the native message handler; its reply is the promise.
constexpr const char *kBindingScript = "window.quillSave = function (text) {"
                                       " return window.webkit.messageHandlers.quillSave.postMessage(String(text)); };";

// Lets the page's pending edits reach the state file before the window goes.
constexpr const char *kFlushCall = "return typeof window.__quillFlush === 'function' ? window.__quillFlush() : null;";

struct WindowState {
  const WindowOptions *options = nullptr;
  GMainLoop *loop = nullptr;
  GtkWidget *window = nullptr;
  WebKitWebView *view = nullptr;
  GCancellable *cancel = nullptr;
  bool closing = false;
  std::set<std::string> downloading; // destinations still being written: taken for the next name
};

// The invisible view a pop-up of the page gets: window.open sees a window, and the address
// goes to the system's browser instead.
struct Popup {
  WindowState *state = nullptr;
  GtkWidget *view = nullptr;
  guint drop = 0;
};

void endLoop(WindowState *s) {
  if (g_main_loop_is_running(s->loop)) {
    g_main_loop_quit(s->loop);
  }
}

void onFlushed(GObject *object, GAsyncResult *result, gpointer data) {
  GError *error = nullptr;
  JSCValue *value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), result, &error);
  if (value != nullptr) {
    g_object_unref(value);
  }
  if (error != nullptr) {
    g_error_free(error);
  }
  endLoop(static_cast<WindowState *>(data));
}

gboolean onFlushTimeout(gpointer data) {
  endLoop(static_cast<WindowState *>(data));
  return G_SOURCE_REMOVE;
}

// The close button, a close from the page or driver, and SIGTERM/SIGINT all end here.
void requestClose(WindowState *s) {
  if (s->closing) {
    return;
  }
  s->closing = true;
  webkit_web_view_call_async_javascript_function(s->view, kFlushCall, -1, nullptr, nullptr, nullptr, s->cancel,
                                                 onFlushed, s);
  // A promise that never settles must not keep the window open.
  g_timeout_add_seconds(kFlushTimeoutSeconds, onFlushTimeout, s);
}

gboolean onDelete(GtkWidget * /*widget*/, GdkEvent * /*event*/, gpointer data) {
  requestClose(static_cast<WindowState *>(data));
  return TRUE;
}

void onViewClose(WebKitWebView * /*view*/, gpointer data) {
  requestClose(static_cast<WindowState *>(data));
}

gboolean onStopSignal(gpointer data) {
  requestClose(static_cast<WindowState *>(data));
  return G_SOURCE_CONTINUE;
}

gboolean onQuillSave(WebKitUserContentManager * /*manager*/, JSCValue *value, WebKitScriptMessageReply *reply,
                     gpointer data) {
  auto *s = static_cast<WindowState *>(data);
  std::string fault = "not-json";
  if (jsc_value_is_string(value)) {
    char *text = jsc_value_to_string(value);
    fault = s->options->save ? s->options->save(text) : std::string();
    g_free(text);
  }
  // Only a durable write answers "ok"; anything else rejects the page's promise.
  if (!fault.empty()) {
    webkit_script_message_reply_return_error_message(reply, ("error " + fault).c_str());
    return TRUE;
  }
  JSCValue *ok = jsc_value_new_string(jsc_value_get_context(value), "ok");
  webkit_script_message_reply_return_value(reply, ok);
  g_object_unref(ok);
  return TRUE;
}

gboolean onContextMenu(WebKitWebView * /*view*/, WebKitContextMenu * /*menu*/, GdkEvent * /*event*/,
                       WebKitHitTestResult * /*hit*/, gpointer /*data*/) {
  return TRUE;
}

WebKitWebView *onAutomationView(WebKitAutomationSession * /*session*/, gpointer data) {
  return static_cast<WindowState *>(data)->view;
}

void onAutomationStarted(WebKitWebContext * /*context*/, WebKitAutomationSession *session, gpointer data) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(onAutomationView), data);
}

// The page learns how each of its downloads and external opens ended (bootstrap.js,
// window.__quillOutcome): a message that says "saved" or "opened" must be true.
void tellPage(WindowState *s, const nlohmann::json &outcome) {
  if (s->closing) {
    return;
  }
  const std::string script = "window.__quillOutcome && window.__quillOutcome(" +
                             outcome.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ");";
  webkit_web_view_evaluate_javascript(s->view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Only http(s) addresses leave the program, through the user's default browser: file:,
// javascript: and other schemes could run or reveal things on this machine, so they are opened
// nowhere.
void openExternally(WindowState *s, const char *uri) {
  s->options->log(std::string("OPEN-EXTERNAL ") + uri);
  const std::string why = platform::openExternal(uri);
  const bool opened = why.empty();
  if (!opened) {
    s->options->log("OPEN-EXTERNAL-ERR " + why);
  }
  nlohmann::json outcome = {{"kind", "open"}, {"uri", uri}, {"ok", opened}};
  if (!opened) {
    outcome["error"] = why;
  }
  tellPage(s, outcome);
}

const char *navigationUri(WebKitPolicyDecision *decision) {
  WebKitNavigationAction *action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// The window shows only its own page: external addresses open outside, the rest is refused.
gboolean onDecidePolicy(WebKitWebView * /*view*/, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto *s = static_cast<WindowState *>(data);
  const char *uri = navigationUri(decision);
  const AddressKind kind = classifyAddress(uri, s->options->url);
  if (kind == AddressKind::Own) {
    return FALSE; // WebKit's own handling: navigate, or a download for links that ask for one
  }
  if (kind == AddressKind::External) {
    openExternally(s, uri);
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean dropPopup(gpointer data) {
  auto *popup = static_cast<Popup *>(data);
  gtk_widget_destroy(popup->view);
  g_object_unref(popup->view);
  delete popup;
  return G_SOURCE_REMOVE;
}

gboolean onPopupPolicy(WebKitWebView * /*view*/, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type,
                       gpointer data) {
  auto *popup = static_cast<Popup *>(data);
  webkit_policy_decision_ignore(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return TRUE;
  }
  const std::string uri = navigationUri(decision);
  if (classifyAddress(uri, popup->state->options->url) == AddressKind::External) {
    openExternally(popup->state, uri.c_str());
  }
  // window.open() without an address shows about:blank first and gets its address later.
  if (uri.rfind("about:", 0) != 0) {
    g_source_remove(popup->drop);
    popup->drop = g_idle_add(dropPopup, popup);
  }
  return TRUE;
}

GtkWidget *onCreate(WebKitWebView *view, WebKitNavigationAction * /*action*/, gpointer data) {
  auto *popup = new Popup;
  popup->state = static_cast<WindowState *>(data);
  popup->view = webkit_web_view_new_with_related_view(view);
  g_object_ref_sink(popup->view);
  g_signal_connect(popup->view, "decide-policy", G_CALLBACK(onPopupPolicy), popup);
  popup->drop = g_timeout_add_seconds(kPopupSeconds, dropPopup, popup);
  return popup->view;
}

// Into the Downloads folder under the page's name, never over an existing file.
gboolean onDecideDestination(WebKitDownload *download, const gchar *suggested, gpointer data) {
  auto *s = static_cast<WindowState *>(data);
  const std::filesystem::path dir = platform::downloadsDir();
  // A folder that cannot be made fails the download itself, which logs why.
  makeDir(dir, true);
  const std::string name =
      freeFileName(safeFileName(suggested != nullptr ? suggested : ""), [&](const std::string &candidate) {
        std::error_code ec;
        const std::filesystem::path path = dir / candidate;
        return s->downloading.count(path.string()) > 0 ||
               std::filesystem::exists(std::filesystem::symlink_status(path, ec));
      });
  const std::string path = (dir / name).string();
  g_object_set_data_full(G_OBJECT(download), kDownloadPath, g_strdup(path.c_str()), g_free);
  gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    webkit_download_cancel(download); // logged as failed
    return TRUE;
  }
  s->downloading.insert(path);
  webkit_download_set_allow_overwrite(download, FALSE);
  // webkit2gtk-4.1 takes a file address here (the 6.0 API a path).
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void onDownloadFailed(WebKitDownload *download, GError *error, gpointer data) {
  auto *s = static_cast<WindowState *>(data);
  g_object_set_data_full(G_OBJECT(download), kDownloadFailed,
                         g_strdup(error != nullptr && error->message != nullptr ? error->message : "failed"), g_free);
  const auto *path = static_cast<const char *>(g_object_get_data(G_OBJECT(download), kDownloadPath));
  std::string line = "DOWNLOAD-ERR ";
  if (path != nullptr) {
    line += std::string(path) + ": ";
  }
  s->options->log(line + (error != nullptr ? error->message : "failed"));
}

// Comes after "failed" too.
void onDownloadFinished(WebKitDownload *download, gpointer data) {
  auto *s = static_cast<WindowState *>(data);
  const auto *path = static_cast<const char *>(g_object_get_data(G_OBJECT(download), kDownloadPath));
  const auto *failed = static_cast<const char *>(g_object_get_data(G_OBJECT(download), kDownloadFailed));
  const auto *source = static_cast<const char *>(g_object_get_data(G_OBJECT(download), kDownloadSource));
  nlohmann::json outcome = {{"kind", "download"}, {"uri", source != nullptr ? source : ""}};
  if (path != nullptr) {
    s->downloading.erase(path);
  }
  if (failed == nullptr && path != nullptr) {
    s->options->log(std::string("DOWNLOAD ") + path);
    outcome["ok"] = true;
    outcome["path"] = path;
    outcome["name"] = std::filesystem::path(path).filename().string();
  } else {
    outcome["ok"] = false;
    outcome["error"] = failed != nullptr ? failed : "failed";
  }
  tellPage(s, outcome);
}

void onDownloadStarted(WebKitWebContext * /*context*/, WebKitDownload *download, gpointer data) {
  // The page knows its download by the address it made for it (a blob: address).
  WebKitURIRequest *request = webkit_download_get_request(download);
  const char *source = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  g_object_set_data_full(G_OBJECT(download), kDownloadSource, g_strdup(source != nullptr ? source : ""), g_free);
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), data);
  g_signal_connect(download, "failed", G_CALLBACK(onDownloadFailed), data);
  g_signal_connect(download, "finished", G_CALLBACK(onDownloadFinished), data);
}

// "فتح المجلد" under a saved file: the Downloads folder in the file manager. The page names no
// path: only the folder the window itself saves into is ever opened.
void onOpenFolder(WebKitUserContentManager * /*manager*/, WebKitJavascriptResult * /*message*/, gpointer data) {
  auto *s = static_cast<WindowState *>(data);
  const std::string dir = platform::downloadsDir().string();
  gchar *uri = g_filename_to_uri(dir.c_str(), nullptr, nullptr);
  GError *error = nullptr;
  if (uri == nullptr || g_app_info_launch_default_for_uri(uri, nullptr, &error) == FALSE) {
    s->options->log("OPEN-FOLDER-ERR " + dir + (error != nullptr ? std::string(": ") + error->message : ""));
  } else {
    s->options->log("OPEN-FOLDER " + dir);
  }
  if (error != nullptr) {
    g_error_free(error);
  }
  g_free(uri);
}

// The icons of the carried page tree (icons/icon-<size>.png), for the title bar and task list.
GList *loadIcons(const FileTree *tree) {
  GList *icons = nullptr;
  if (tree == nullptr) {
    return icons;
  }
  for (const auto &[path, content] : *tree) {
    if (path.rfind("icons/icon-", 0) != 0 || path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0) {
      continue;
    }
    GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) {
      continue;
    }
    const bool written = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar *>(content.data()),
                                                 content.size(), nullptr) != FALSE;
    if (gdk_pixbuf_loader_close(loader, nullptr) != FALSE && written) {
      GdkPixbuf *pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
      if (pixbuf != nullptr) {
        icons = g_list_append(icons, g_object_ref(pixbuf));
      }
    }
    g_object_unref(loader);
  }
  return icons;
}

} // namespace

void showMessage(const char *text) {
  platform::messageBox(kTitle, text);
}

int openWindow(const WindowOptions &options) {
  if (gtk_init_check(nullptr, nullptr) == FALSE) {
    options.log("WEBVIEW2-MISSING");
    platform::messageBox(kTitle, kMissingText);
    return 1;
  }

  const std::string webview = options.webviewDir.string();
  const std::string cache = (options.webviewDir / "cache").string();
  WebKitWebsiteDataManager *data = webkit_website_data_manager_new("base-data-directory", webview.c_str(),
                                                                   "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext *context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  // The program's language whatever the system's: date fields read day/month/year as it writes them.
  const gchar *const languages[] = {"ar-EG", nullptr};
  webkit_web_context_set_preferred_languages(context, languages);

  WindowState state;
  state.options = &options;
  state.cancel = g_cancellable_new();

  g_signal_connect(context, "download-started", G_CALLBACK(onDownloadStarted), &state);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), &state);
  }

  WebKitUserContentManager *content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "quillSave", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::quillSave", G_CALLBACK(onQuillSave), &state);
  webkit_user_content_manager_register_script_message_handler(content, "quillOpenFolder");
  g_signal_connect(content, "script-message-received::quillOpenFolder", G_CALLBACK(onOpenFolder), &state);
  WebKitUserScript *binding = webkit_user_script_new(kBindingScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, binding);
  webkit_user_script_unref(binding);

  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // The page opens the customer's chat after an export has been built, past the click that
  // asked for it; every pop-up goes to the system's browser anyway (onCreate).
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // The copy buttons put megabytes of backup text on the system's clipboard.
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);

  GtkWidget *viewWidget =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, "settings",
                              settings, "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(settings);
  g_object_unref(content);
  if (viewWidget == nullptr) {
    options.log("WEBVIEW2-MISSING");
    platform::messageBox(kTitle, kMissingText);
    g_object_unref(context);
    g_object_unref(state.cancel);
    return 1;
  }
  state.view = WEBKIT_WEB_VIEW(viewWidget);
  g_signal_connect(state.view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
  g_signal_connect(state.view, "close", G_CALLBACK(onViewClose), &state);
  g_signal_connect(state.view, "decide-policy", G_CALLBACK(onDecidePolicy), &state);
  g_signal_connect(state.view, "create", G_CALLBACK(onCreate), &state);
  // "print" stays WebKit's own: window.print() shows GTK's print dialog over the window.

  state.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(state.window), kTitle);
  gtk_window_set_default_size(GTK_WINDOW(state.window), kWidth, kHeight);
  gtk_window_set_position(GTK_WINDOW(state.window), GTK_WIN_POS_CENTER);
  GList *icons = loadIcons(options.tree);
  if (icons != nullptr) {
    gtk_window_set_icon_list(GTK_WINDOW(state.window), icons);
    g_list_free_full(icons, g_object_unref);
  }
  gtk_container_add(GTK_CONTAINER(state.window), viewWidget);
  g_signal_connect(state.window, "delete-event", G_CALLBACK(onDelete), &state);

  state.loop = g_main_loop_new(nullptr, FALSE);
  const guint term = g_unix_signal_add(SIGTERM, onStopSignal, &state);
  const guint interrupt = g_unix_signal_add(SIGINT, onStopSignal, &state);

  webkit_web_view_load_uri(state.view, options.url.c_str());
  gtk_widget_show_all(state.window);
  gtk_widget_grab_focus(viewWidget);
  g_main_loop_run(state.loop);

  options.log("WINDOW-CLOSED");
  g_source_remove(term);
  g_source_remove(interrupt);
  g_cancellable_cancel(state.cancel);
  // A page still busy in a script would keep its web process running (and growing) after the
  // host has gone: it ends here, with the host.
  webkit_web_view_terminate_web_process(state.view);
  gtk_widget_destroy(state.window);
  g_main_loop_unref(state.loop);
  g_object_unref(state.cancel);
  g_object_unref(context);
  return 0;
}

} // namespace zelvar
