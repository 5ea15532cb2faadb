// The window program's desktop calls on Linux, through GTK and GIO.

#include "platform.h"

#include <cstdio>
#include <gio/gio.h>
#include <gtk/gtk.h>
#include <string>

namespace zelvar::platform {

fs::path downloadsDir() {
  // GLib owns this string, so it must not be freed; it is null when no such folder is configured.
  const char *special = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (special != nullptr && *special != '\0') {
    return special;
  }
  return fs::path(g_get_home_dir()) / "Downloads";
}

bool haveDesktop() {
  // The fallback also initialises GTK, which messageBox relies on before creating widgets.
  // gtk_init_check reports failure where gtk_init would end the program.
  return gdk_display_get_default() != nullptr || gtk_init_check(nullptr, nullptr) != FALSE;
}

void messageBox(std::string_view caption, std::string_view text) {
  // A string_view need not end in a NUL, which the C calls below require.
  const std::string c(caption);
  const std::string t(text);
  if (!haveDesktop()) {
    std::fprintf(stderr, "%s\n\n%s\n", c.c_str(), t.c_str());
    return;
  }
  // The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
  GtkWidget *box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", t.c_str());
  gtk_window_set_title(GTK_WINDOW(box), c.c_str());
  gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  // Runs a nested main loop and returns once the user answers or closes the box.
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

std::string openExternal(std::string_view url) {
  const std::string uri(url);
  if (uri.rfind("http://", 0) != 0 && uri.rfind("https://", 0) != 0) {
    return "not an http(s) address: " + uri;
  }
  GdkDisplay *display = gdk_display_get_default();
  GdkAppLaunchContext *launch = display != nullptr ? gdk_display_get_app_launch_context(display) : nullptr;
  GError *error = nullptr;
  std::string out;
  if (g_app_info_launch_default_for_uri(uri.c_str(), launch != nullptr ? G_APP_LAUNCH_CONTEXT(launch) : nullptr,
                                        &error) == FALSE) {
    // An empty result means success to the caller, so a failure without a GError returns the
    // address instead.
    out = error != nullptr ? error->message : uri;
  }
  if (error != nullptr) {
    g_error_free(error);
  }
  if (launch != nullptr) {
    // The launch context was handed over with its own reference, unlike the display, which GDK
    // keeps.
    g_object_unref(launch);
  }
  return out;
}

} // namespace zelvar::platform
