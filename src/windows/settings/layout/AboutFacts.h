#pragma once

// What the about page names and links to. Builds of a maker replace these
// with their own (-DTAMRIX_ABOUT_...=...); the defaults are neutral.
namespace Ostrane::Windows::AboutFacts {

#ifndef TAMRIX_ABOUT_AUTHOR
#define TAMRIX_ABOUT_AUTHOR "Tamrix 开发组"
#endif
#ifndef TAMRIX_ABOUT_COMMUNITY
#define TAMRIX_ABOUT_COMMUNITY "Tamrix 用户交流群"
#endif
#ifndef TAMRIX_ABOUT_GROUP_NUMBER
#define TAMRIX_ABOUT_GROUP_NUMBER "100000000"
#endif
#ifndef TAMRIX_ABOUT_GROUP_URL
#define TAMRIX_ABOUT_GROUP_URL "https://tamrix.example.org/community"
#endif
#ifndef TAMRIX_ABOUT_WEBSITE_HOST
#define TAMRIX_ABOUT_WEBSITE_HOST "tamrix.example.org"
#endif
#ifndef TAMRIX_ABOUT_WEBSITE_URL
#define TAMRIX_ABOUT_WEBSITE_URL "https://tamrix.example.org/"
#endif
#ifndef TAMRIX_ABOUT_REPO_OWNER
#define TAMRIX_ABOUT_REPO_OWNER "tamrix"
#endif
#ifndef TAMRIX_ABOUT_REPO_NAME
#define TAMRIX_ABOUT_REPO_NAME "tamrix"
#endif
#ifndef TAMRIX_ABOUT_REPO_URL
#define TAMRIX_ABOUT_REPO_URL "https://code.example.org/tamrix/tamrix"
#endif
#ifndef TAMRIX_ABOUT_ISSUES_URL
#define TAMRIX_ABOUT_ISSUES_URL "https://code.example.org/tamrix/tamrix/issues"
#endif

inline constexpr const char* Author = TAMRIX_ABOUT_AUTHOR;
inline constexpr const char* Community = TAMRIX_ABOUT_COMMUNITY;
inline constexpr const char* GroupNumber = TAMRIX_ABOUT_GROUP_NUMBER;
inline constexpr const char* GroupUrl = TAMRIX_ABOUT_GROUP_URL;
inline constexpr const char* WebsiteHost = TAMRIX_ABOUT_WEBSITE_HOST;
inline constexpr const char* WebsiteUrl = TAMRIX_ABOUT_WEBSITE_URL;
inline constexpr const char* RepoOwner = TAMRIX_ABOUT_REPO_OWNER;
inline constexpr const char* RepoName = TAMRIX_ABOUT_REPO_NAME;
inline constexpr const char* RepoUrl = TAMRIX_ABOUT_REPO_URL;
inline constexpr const char* IssuesUrl = TAMRIX_ABOUT_ISSUES_URL;
// What the program is built with: platform, language, toolkit.
inline constexpr const char* Runtime = "Linux · C++20 · Qt 6";

} // namespace Ostrane::Windows::AboutFacts
