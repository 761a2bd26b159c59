#pragma once
// The run-time error object the program's procedures hand to their error
// reporters: a number, a description and a source, as the platform raised them.
#include <QString>
#include <exception>
#include <string>

namespace plat {

// Numbers the program branches on.
namespace err {
constexpr long InvalidProcedureCall = 5;        // also what the step runner passes over
constexpr long TypeMismatch = 13;
constexpr long ItemNotFound = 3265;              // field or item name unknown
constexpr long OperationNotAllowed = 3219;       // e.g. close with an edit pending
constexpr long ObjectClosed = 3704;              // operation not allowed when the object is closed
constexpr long ObjectOpen = 3705;                // operation not allowed when the object is open
constexpr long ConnectionInvalid = 3709;         // connection closed or invalid
constexpr long ProviderFailure = -2147467259;    // 0x80004005
constexpr long ProviderSyntax = -2147217900;     // 0x80040E14
constexpr long ProviderIntegrity = -2147217873;  // 0x80040E2F
constexpr long ProviderNoTable = -2147217865;    // 0x80040E37
constexpr long ProviderTruncation = -2147217833; // 0x80040E57
constexpr long ProviderNotSupported = -2146825037; // 0x800A0CB3 operation not supported by provider
}

class AppError : public std::exception {
public:
    AppError() = default;
    AppError(long number, QString description, QString source = {})
        : number_(number), description_(std::move(description)), source_(std::move(source)),
          what_(description_.toStdString()) {}

    long Number() const { return number_; }
    const QString& Description() const { return description_; }
    const QString& Source() const { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    long number_ = 0;
    QString description_;
    QString source_;
    std::string what_;
};

} // namespace plat
