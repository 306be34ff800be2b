/*
 * Passes a mail draft to an external program and reports whether that program accepted it.
 * SendMail refuses a bad recipient first, then settles the attachment path, lets MailCommand lay
 * out the arguments, and starts the program with them. It blocks the calling thread until the
 * program ends, and turns the exit status into true or false.
 */
#include "platform/send_file_to.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "core/log.h"

extern char** environ;

namespace {

// A leading "-" is refused because the recipient goes on the command line as a bare argument,
// where it would read as an option.
bool IsAddressPart(const std::string& part, const char* extra)
{
    if (part.empty() || part.front() == '-' || part.front() == '.') return false;
    for (const char c : part) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && !std::strchr(extra, c)) return false;
    }
    return true;
}

} // namespace

bool IsPlainMailAddress(const std::string& address)
{
    if (address.size() >= 64) return false;
    const size_t at = address.find('@');
    if (at == std::string::npos || address.find('@', at + 1) != std::string::npos) return false;
    // An "@" at either end leaves an empty part, which IsAddressPart refuses.
    return IsAddressPart(address.substr(0, at), "._%+-") && IsAddressPart(address.substr(at + 1), ".-");
}

std::vector<std::string> CSendFileTo::MailCommand(const std::string& attachmentPath, const std::string& subject,
                                                  const std::string& body, const std::string& recipient) const
{
    // Each text is a list element of its own, so blanks, quotes and line breaks in it need no
    // escaping.
    std::vector<std::string> command = {program_, "--utf8", "--subject", subject, "--body", body};
    if (!attachmentPath.empty()) {
        command.push_back("--attach");
        command.push_back(attachmentPath);
    }
    command.push_back(recipient);
    return command;
}

bool CSendFileTo::SendMail(const std::string& attachmentPath, const std::string& attachmentName,
                           const std::string& subject, const std::string& body, const std::string& recipient) const
{
    LOG_MSG(MSG_WARNING) << "Sending email with crash-info";
    if (!IsPlainMailAddress(recipient)) {
        LOG_MSG(MSG_WARNING) << "+Refused the address \"" << recipient << "\": not a plain mail address";
        return false;
    }
    // Stays empty unless both path and name are given, and MailCommand then leaves out "--attach".
    // The name only takes part in this test; it is not passed on.
    std::string path;
    if (!attachmentPath.empty() && !attachmentName.empty()) {
        path = attachmentPath;
        if (path.front() != '/') {
            char folder[4096];
            // "crash.txt" in "/home/u" becomes "/home/u/crash.txt"; if getcwd fails, the path
            // stays relative.
            if (::getcwd(folder, sizeof(folder))) path = std::string(folder) + "/" + path;
        }
        LOG_MSG(MSG_WARNING) << "+Sending file " << path;
    }

    const std::vector<std::string> command = MailCommand(path, subject, body, recipient);
    // The pointers lead into the strings of command, which must stay alive and unchanged until the
    // spawn call returns. The null pointer marks the end of the list.
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // The mail program may outlive the game: it gets none of our files (the instance lock
    // among them) and the signal handling of a fresh program.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the signal mask and the default set stored above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    // posix_spawnp returns the error number itself, so the message below uses that value and not
    // errno.
    const int spawned = posix_spawnp(&pid, program_.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        LOG_MSG(MSG_WARNING) << "+Unable to start " << program_ << ": " << std::strerror(spawned);
        return false;
    }

    int status = 0;
    pid_t waited;
    // A signal handled by this process can interrupt the wait with EINTR while the child still
    // runs, so the wait is repeated.
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    // -1 means the wait itself failed; a program ended by a signal gives 128 plus its number, so
    // SIGTERM (15) is logged as 143.
    const int code = waited != pid ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    LOG_MSG(MSG_WARNING) << "+Failed to send file: error code " << code;
    return false;
}
