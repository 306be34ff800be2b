// The in-engine save and open dialog of the editors: a code-built panel with a path box, the
// sorted listing of one folder of the data folder, OK and Cancel, and a yes/no question before a
// save replaces a file. It runs its own frame loop until the user answers, so the editors call it
// like a system dialog and get the chosen data name, or "" when cancelled. While it runs, keys
// and the pointer reach only the dialog: the screen behind is drawn but gets no input.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/file_dialogs.h"
#include "ui/ui_code_panel.h"

namespace editor {

class FileDialogPanel : public FileDialogs, public ui::UICodePanel {
public:
    static constexpr const char* kPanelName = "__FILE_DIALOG";
    static constexpr const char* kQuestionPanelName = "__FILE_DIALOG_QUESTION";
    static constexpr int32_t kListRows = 12;

    struct Entry {
        std::string name;  // as listed; folders end with "/"
        bool folder = false;
    };

    FileDialogPanel();
    ~FileDialogPanel() override;

    // initial: a data folder, or a data file (its folder is listed and its name stands in the
    // path box); a disk path inside the data folder is taken as its data name.
    std::string SaveFileDialog(const std::string& extension, const std::string& title, const std::string& initial,
                               const std::string& filter) override;
    std::string OpenFileDialog(const std::string& extension, const std::string& title, const std::string& initial,
                               const std::string& filter) override;

    math::Vec2 GetElementSize() override;
    std::string GetPanelName() override { return kPanelName; }
    std::string GetHorizontalJustify() override { return "left"; }

    // ---- Steps of the dialog (the frame loop drives them; tests call them too) ----
    // The path box's name: a folder is entered, a refused name leaves a status line, a save
    // over an existing file asks first; otherwise the dialog ends with the name.
    void Accept();
    void Cancel();
    // The answer to the overwrite question.
    void Answer(bool yes);
    // Lists a data folder ("" is the data folder itself); false, with a status line, when it
    // is not a folder inside the data folder.
    bool EnterFolder(const std::string& folder);
    // The listed entry at that index: a folder is entered, a file's name goes to the path box
    // (a second pick of the same file accepts it).
    void Pick(size_t index);
    void Scroll(int32_t rows);

    bool IsRunning() const { return running_; }
    bool IsFinished() const { return finished_; }
    bool IsAsking() const { return asking_; }
    const std::string& GetFolder() const { return folder_; }
    const std::vector<Entry>& GetEntries() const { return entries_; }
    int32_t GetScrollOffset() const { return scroll_; }
    std::string GetPathText() const;
    void SetPathText(const std::string& text);
    const std::string& GetStatus() const { return status_; }
    const std::string& GetResult() const { return result_; }
    ui::UIWidget* FindWidget(const std::string& name) const;
    ui::UIWidget* FindQuestionWidget(const std::string& name) const;

    // Called after every frame of the loop; answering false cancels the dialog. Without a
    // window to read input from, the loop runs only with a hook (else the dialog cancels).
    using FrameHook = std::function<bool(FileDialogPanel&)>;
    static void SetFrameHookForTests(FrameHook hook);

    // The data name of a disk path inside the data folder, or the name itself when it is one
    // already; empty when it lies outside.
    static std::string ToDataName(const std::string& path);
    // Sorted without regard to case, folders first; only files with the extension (any case)
    // unless it is empty or "*".
    static std::vector<Entry> ListFolder(const std::string& folder, const std::string& extension);

private:
    class Keys;
    class Question;

    std::string Run(bool saving, const std::string& extension, const std::string& title, const std::string& initial);
    void Build(const std::string& title);
    void TearDown();
    bool Frame();
    void Refresh();
    void SetStatus(const std::string& text);
    void Finish(const std::string& result);
    void AskOverwrite(const std::string& name);
    void CloseQuestion();

    static void OnRow(void* self, int32_t event, ui::UIWidget* widget);
    static void OnOk(void* self, int32_t event, ui::UIWidget* widget);
    static void OnCancel(void* self, int32_t event, ui::UIWidget* widget);
    static void OnUp(void* self, int32_t event, ui::UIWidget* widget);
    static void OnDown(void* self, int32_t event, ui::UIWidget* widget);
    static void OnYes(void* self, int32_t event, ui::UIWidget* widget);
    static void OnNo(void* self, int32_t event, ui::UIWidget* widget);

    bool saving_ = false;
    bool running_ = false;
    bool finished_ = false;
    bool asking_ = false;
    std::string extension_;
    std::string folder_;
    std::vector<Entry> entries_;
    int32_t scroll_ = 0;
    std::string status_;
    std::string result_;
    std::string pending_;
    std::vector<ui::UIWidget*> rows_;
    std::unique_ptr<Keys> keys_;
    std::unique_ptr<Question> question_;
    std::unique_ptr<Question> retired_;
};

// Installs the in-engine dialog as the editors' file dialogs (once for the process).
void InstallFileDialogPanel();

} // namespace editor
