// GTK 3 + WebKitGTK 4.1 backend of the platform layer.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <future>
#include <memory>
#include <string>
#include <vector>

#include "../lib/file_names.h"
#include "back_input.h"
#include "gtk_objects.h"
#include "platform.h"

namespace shell::platform {
namespace {

constexpr const char* kDataFolder = "chengyue-trainer";

// GLib owns the returned string, so it is copied into a path. It is null when no download folder
// is configured.
std::optional<std::filesystem::path> user_downloads_folder() {
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (folder == nullptr) return std::nullopt;
    return std::filesystem::path(folder);
}

// Back one page in the web view's history; the client follows the address it lands on.
gboolean go_back(WebKitWebView* view) {
    // TRUE even when there is no page to go back to: the input is used up either way and goes to
    // no further handler.
    if (webkit_web_view_can_go_back(view)) webkit_web_view_go_back(view);
    return TRUE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer view) {
    // GDK reports a fast second click as an extra double-click event besides the normal press.
    // Testing the type makes each press count once.
    if (event->type != GDK_BUTTON_PRESS || !is_back_button(event->button)) return FALSE;
    return go_back(WEBKIT_WEB_VIEW(view));
}

// Connected on the window, so the shortcut is seen before the web view's own key handling.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer view) {
    // The keypad's left arrow counts too. Only three modifiers are looked at, so Caps Lock or Num
    // Lock does not disturb the shortcut.
    const KeyInput key{event->keyval == GDK_KEY_Left || event->keyval == GDK_KEY_KP_Left,
                       (event->state & GDK_MOD1_MASK) != 0, (event->state & GDK_CONTROL_MASK) != 0,
                       (event->state & GDK_SHIFT_MASK) != 0};
    if (!is_back_key(key)) return FALSE;
    return go_back(WEBKIT_WEB_VIEW(view));
}

WebKitHardwareAccelerationPolicy acceleration_policy(Compositing compositing) {
    switch (compositing) {
        case Compositing::kAlways: return WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
        case Compositing::kOnDemand: return WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
        // Leaves the switch for the shared return, which gives a value outside the enum the same
        // policy.
        case Compositing::kNever: break;
    }
    return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

void apply_tuning(WebKitSettings* settings, const WebViewTuning& tuning) {
    webkit_settings_set_hardware_acceleration_policy(settings, acceleration_policy(tuning.compositing));
    // An unset option must not be written as false, since that would override WebKit's own
    // default.
    if (tuning.canvas_acceleration)
        webkit_settings_set_enable_2d_canvas_acceleration(settings, *tuning.canvas_acceleration);
}

// Runs the native save dialog on the main thread; no value when it is dismissed.
std::optional<std::filesystem::path> run_save_dialog(GtkWindow* parent, const SaveDialogRequest& request) {
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        request.title.empty() ? nullptr : request.title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SAVE,
        "取消", GTK_RESPONSE_CANCEL, "保存", GTK_RESPONSE_ACCEPT, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(dialog);
    // The dialog itself asks before it accepts an existing file, which is why
    // on_decide_destination may allow overwriting.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (request.start_folder) gtk_file_chooser_set_current_folder(chooser, request.start_folder->c_str());
    // Only a suggested name typed into the entry; no such file has to exist.
    gtk_file_chooser_set_current_name(chooser, request.file_name.c_str());
    if (request.filter) {
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, request.filter->label.c_str());
        // The pattern is a bare extension: "csv" becomes "*.csv".
        gtk_file_filter_add_pattern(filter, ("*." + request.filter->pattern).c_str());
        gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the reference
    }
    std::optional<std::filesystem::path> chosen;
    // Runs a nested main loop until the user responds, so the window keeps handling events
    // meanwhile. Cancelling or closing the dialog gives another response and leaves `chosen`
    // empty.
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        GCharPtr file(gtk_file_chooser_get_filename(chooser));
        if (file) chosen = std::filesystem::path(file.get());
    }
    // gtk_dialog_run does not destroy the dialog. This comes after the file name is read, since
    // the chooser is the dialog itself.
    gtk_widget_destroy(dialog);
    return chosen;
}

// Ties one GtkApplication to its window and web contexts. GTK calls belong on the main thread,
// while ask_save_path may also arrive from the server thread and then passes its work over. The
// download folder is looked up once in the constructor, so that both threads read a value that no
// longer changes.
class GtkApp final : public Application {
public:
    explicit GtkApp(GtkApplication* app) : app_(app), downloads_(user_downloads_folder()) {}

    std::optional<std::filesystem::path> downloads_folder() override { return downloads_; }

    std::optional<std::filesystem::path> ask_save_path(const SaveDialogRequest& request) override {
        // The thread that owns the main context can show the dialog directly, without a hand-off.
        if (g_main_context_is_owner(g_main_context_default())) return run_save_dialog(window_, request);
        // From the server thread: the dialog runs on the main thread while this thread waits.
        struct Call {
            GtkApp* self;
            const SaveDialogRequest* request;
            std::promise<std::optional<std::filesystem::path>> answer;
        } call{this, &request, {}};
        auto answer = call.answer.get_future();
        // The callback gets bare pointers to `call` and `request`, which stay in place because
        // this thread does not leave the function before the answer is set. The lambda captures
        // nothing, as it has to convert to a C function pointer, so its state travels through
        // `data`.
        g_main_context_invoke(nullptr, [](gpointer data) -> gboolean {
            auto* c = static_cast<Call*>(data);
            c->answer.set_value(run_save_dialog(c->self->window_, *c->request));
            return G_SOURCE_REMOVE;
        }, &call);
        // Blocks for as long as the dialog is open. The server answers on a single thread, so its
        // other requests wait too.
        return answer.get();
    }

    std::optional<WorkArea> primary_work_area() override {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, 0, 0) : nullptr;
        // No display or no monitor leads to the fallback size in compute_window_geometry.
        if (monitor == nullptr) return std::nullopt;
        GdkRectangle area{};
        gdk_monitor_get_workarea(monitor, &area);
        // Falls back to the whole monitor when the reported work area is empty.
        if (area.width <= 0 || area.height <= 0) gdk_monitor_get_geometry(monitor, &area);
        // GTK reports logical pixels; the geometry rule starts from device pixels.
        const double scale = gdk_monitor_get_scale_factor(monitor);
        // compute_window_geometry divides by the same scale again. A logical area of 1440 x 900 at
        // scale 2 goes out as 2880 x 1800 and yields a window of 1280 x 820 at left 80, top 12.
        return WorkArea{area.x * scale, area.y * scale, area.width * scale, area.height * scale, scale};
    }

    void open_window(const WindowOptions& options) override {
        // Belongs to the application, which keeps running until its last window is closed.
        GtkWidget* window = gtk_application_window_new(app_);
        // Set first because set_icon and the dialogs use it.
        window_ = GTK_WINDOW(window);
        gtk_window_set_title(window_, options.title.c_str());
        gtk_window_set_role(window_, options.label.c_str());
        // Only the starting size; the user may resize the window down to the minimum set by the
        // hints below.
        gtk_window_set_default_size(window_, static_cast<int>(options.geometry.width),
                                    static_cast<int>(options.geometry.height));
        GdkGeometry hints{};
        hints.min_width = static_cast<int>(options.min_width);
        hints.min_height = static_cast<int>(options.min_height);
        gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
        gtk_window_move(window_, static_cast<int>(options.geometry.left),
                        static_cast<int>(options.geometry.top));
        set_icon(options.icon_png);

        WebKitWebView* view = create_web_view(options);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
        // Handlers connected here run before the view's own, so a TRUE result keeps the back
        // button from reaching the page.
        g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), view);
        g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), view);
        // Comes after create_web_view has registered the scripts, so that the first page load gets
        // them as well.
        webkit_web_view_load_uri(view, options.url.c_str());
        gtk_widget_show_all(window);
        // Lets typing reach the page without a click first.
        gtk_widget_grab_focus(GTK_WIDGET(view));
    }

private:
    void set_icon(std::span<const std::byte> png) {
        if (png.empty()) return;
        GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
        const auto* data = reinterpret_cast<const guchar*>(png.data());
        // The image counts as complete only after a successful close. If either call fails, the
        // window keeps its default icon.
        if (gdk_pixbuf_loader_write(loader.get(), data, png.size(), nullptr) &&
            gdk_pixbuf_loader_close(loader.get(), nullptr)) {
            // The loader owns the pixbuf; the window takes its own reference, so the loader can go
            // at the end of the function.
            if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader.get())) gtk_window_set_icon(window_, icon);
        }
    }

    WebKitWebView* create_web_view(const WindowOptions& options) {
        // A persistent profile per user: the client keeps all of its state in the web view.
        GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), kDataFolder, "webview", nullptr));
        GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), kDataFolder, "webview", nullptr));
        GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
            "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
        GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
        // Passes `this` as a bare pointer, so the GtkApp has to stay alive while downloads can
        // start.
        g_signal_connect(context.get(), "download-started", G_CALLBACK(on_download_started), this);

        GObjectPtr<WebKitUserContentManager> scripts(webkit_user_content_manager_new());
        // The order matters: scripts run in the order they were added, so the bridge script is in
        // place before the extra one runs.
        for (const std::string* source : {&options.init_script, &options.extra_script}) {
            if (source->empty()) continue;
            WebKitUserScript* script = webkit_user_script_new(
                source->c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
            webkit_user_content_manager_add_script(scripts.get(), script);
            // The manager holds its own reference to the script.
            webkit_user_script_unref(script);
        }

        // The context and the script manager can only be given at construction, hence
        // g_object_new. The new view has a floating reference, which the window takes over in
        // gtk_container_add.
        auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                                  "user-content-manager", scripts.get(), nullptr));
        WebKitSettings* settings = webkit_web_view_get_settings(view);
        webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
        apply_tuning(settings, options.tuning);
        // Holds our reference beyond this function, until the GtkApp is destroyed.
        contexts_.push_back(std::move(context));
        return view;
    }

    static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
        // Each download is its own object, so the destination handler is connected anew for each
        // one.
        g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), self);
    }

    // The web view's own downloads: ask where to put them; dismissed → its default place.
    static gboolean on_decide_destination(WebKitDownload* download, gchar*, gpointer data) {
        auto* self = static_cast<GtkApp*>(data);
        const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
        SaveDialogRequest request;
        request.file_name = download_file_name(uri ? uri : "");
        request.start_folder = self->downloads_;
        const auto chosen = run_save_dialog(self->window_, request);
        // FALSE leaves the choice of destination to WebKit's default handler, while TRUE below
        // says that it has been made.
        if (!chosen) return FALSE;
        // WebKit expects a URI here, not a path. The conversion can fail and return null, which is
        // treated like a dismissed dialog.
        GCharPtr target(g_filename_to_uri(chosen->c_str(), nullptr, nullptr));
        if (!target) return FALSE;
        webkit_download_set_allow_overwrite(download, TRUE);  // the dialog already asked
        webkit_download_set_destination(download, target.get());
        return TRUE;
    }

    GtkApplication* app_;
    GtkWindow* window_ = nullptr;
    std::optional<std::filesystem::path> downloads_;
    std::vector<GObjectPtr<WebKitWebContext>> contexts_;
};

// Carries state from run_application to on_activate. `setup` is borrowed from the caller's
// argument, and `app` stays null until the first activation.
struct Runtime {
    const std::function<void(Application&)>* setup;
    std::unique_ptr<GtkApp> app;
};

void on_activate(GtkApplication* gtk_app, gpointer data) {
    auto* runtime = static_cast<Runtime*>(data);
    // The signal can come more than once in a process; without this test a second one would
    // replace the GtkApp and run `setup` again.
    if (runtime->app) return;
    runtime->app = std::make_unique<GtkApp>(gtk_app);
    (*runtime->setup)(*runtime->app);
}

}  // namespace

int run_application(const std::string& app_id, const std::function<void(Application&)>& setup) {
    // No single-instance guard: every start is its own process with its own window.
    GObjectPtr<GtkApplication> app(gtk_application_new(app_id.c_str(), G_APPLICATION_NON_UNIQUE));
    Runtime runtime{&setup, nullptr};
    // The handler gets the address of a local variable, which holds because g_application_run
    // returns only after the application has ended.
    g_signal_connect(app.get(), "activate", G_CALLBACK(on_activate), &runtime);
    // Passes no command line, so GTK parses no arguments and goes on to "activate".
    const int status = g_application_run(G_APPLICATION(app.get()), 0, nullptr);
    runtime.app.reset();
    return status;
}

void open_url(const std::string& url) {
    // GIO launches the handler directly (no shell) and returns without waiting for it.
    GError* error = nullptr;
    // A failed launch goes unreported; the error is only freed.
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) g_clear_error(&error);
}

}  // namespace shell::platform
