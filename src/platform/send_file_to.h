// The crash mail: hands a report to the desktop's mail program (xdg-email), which shows it to
// the player to send or drop. The program is started directly with its arguments, never
// through a shell, so no text of the report can run as a command.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A plain "local@domain" address: letters, digits and ._%+- before the "@", letters, digits,
// "." and "-" after it, neither part starting with "-" or "."; shorter than 64 characters.
// Anything else (a "mailto:" text with its own fields, an option) is refused.
bool IsPlainMailAddress(const std::string& address);

class CSendFileTo {
public:
    // The mail program, looked up in PATH.
    explicit CSendFileTo(std::string program = "xdg-email") : program_(std::move(program)) {}

    // The program's argument vector: subject, body, the attachment when a path is given, and
    // the address last.
    std::vector<std::string> MailCommand(const std::string& attachmentPath, const std::string& subject,
                                         const std::string& body, const std::string& recipient) const;

    // Opens the mail in the mail program and waits for it. The attachment (when both path and
    // name are given) is made absolute with the current folder. True when the program ran and
    // answered success; false (logged) for a refused address, a program that cannot start or
    // one that answers a failure.
    bool SendMail(const std::string& attachmentPath, const std::string& attachmentName, const std::string& subject,
                  const std::string& body, const std::string& recipient) const;

private:
    std::string program_;
};
