// The window as Microsoft Edge in app mode: Edge ships with every Windows 10/11 and is
// WebView2's own engine. The page saves through the host's token-guarded save route.

#include "window.h"

#include "edge.h"
#include "platform.h"

#include <windows.h>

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

int missing(const WindowOptions &options) {
  options.log("WEBVIEW2-MISSING");
  platform::messageBox(kTitle, kMissingText);
  return 1;
}

// Edge may hand the window to a child process and end the one we started: the window is
// closed when no process of the job is left.
void waitForJob(HANDLE job, HANDLE port) {
  DWORD message = 0;
  ULONG_PTR key = 0;
  LPOVERLAPPED detail = nullptr;
  while (GetQueuedCompletionStatus(port, &message, &key, &detail, INFINITE) != FALSE) {
    if (key == reinterpret_cast<ULONG_PTR>(job) && message == JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
      return;
    }
  }
}

} // namespace

int openWindow(const WindowOptions &options) {
  const std::filesystem::path edge = findEdge(edgeCandidates());
  if (edge.empty()) {
    return missing(options);
  }
  // Centred on the primary screen's work area (the screen less the task bar).
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  std::wstring commandLine =
      edgeCommandLine(edge, options.url, options.webviewDir,
                      centredIn(area.left, area.top, area.right - area.left, area.bottom - area.top));

  // Edge and its helpers end with the program: a window left without its host could not save.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT link{};
  link.CompletionKey = job;
  link.CompletionPort = port;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  const bool jobReady = job != nullptr && port != nullptr &&
                        SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &link, sizeof link) &&
                        SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring folder = edge.parent_path().wstring();
  if (CreateProcessW(edge.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                     folder.c_str(), &startup, &process) == FALSE) {
    options.log("WINDOW-ERR " + platform::systemErrorText(static_cast<int>(GetLastError())));
    if (job != nullptr) {
      CloseHandle(job);
    }
    if (port != nullptr) {
      CloseHandle(port);
    }
    return missing(options);
  }
  const bool inJob = jobReady && AssignProcessToJobObject(job, process.hProcess) != FALSE;
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  if (inJob) {
    waitForJob(job, port);
  } else {
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  CloseHandle(process.hProcess);
  options.log("WINDOW-CLOSED");
  if (job != nullptr) {
    CloseHandle(job);
  }
  if (port != nullptr) {
    CloseHandle(port);
  }
  return 0;
}

} // namespace zelvar
