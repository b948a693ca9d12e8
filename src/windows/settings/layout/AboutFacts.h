#pragma once

// What the about page names and links to. Builds of a maker set their own
// (-DTAMRIX_ABOUT_...=...); a row whose fact is empty is hidden, so no
// address is shown that the project does not have.
namespace Ostrane::Windows::AboutFacts {

#ifndef TAMRIX_ABOUT_AUTHOR
#define TAMRIX_ABOUT_AUTHOR "Tamrix 开发组"
#endif
#ifndef TAMRIX_ABOUT_COMMUNITY
#define TAMRIX_ABOUT_COMMUNITY ""
#endif
#ifndef TAMRIX_ABOUT_GROUP_NUMBER
#define TAMRIX_ABOUT_GROUP_NUMBER ""
#endif
#ifndef TAMRIX_ABOUT_GROUP_URL
#define TAMRIX_ABOUT_GROUP_URL ""
#endif
#ifndef TAMRIX_ABOUT_WEBSITE_HOST
#define TAMRIX_ABOUT_WEBSITE_HOST ""
#endif
#ifndef TAMRIX_ABOUT_WEBSITE_URL
#define TAMRIX_ABOUT_WEBSITE_URL ""
#endif
#ifndef TAMRIX_ABOUT_REPO_OWNER
#define TAMRIX_ABOUT_REPO_OWNER ""
#endif
#ifndef TAMRIX_ABOUT_REPO_NAME
#define TAMRIX_ABOUT_REPO_NAME ""
#endif
#ifndef TAMRIX_ABOUT_REPO_URL
#define TAMRIX_ABOUT_REPO_URL ""
#endif
#ifndef TAMRIX_ABOUT_ISSUES_URL
#define TAMRIX_ABOUT_ISSUES_URL ""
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
#ifndef TAMRIX_ABOUT_DONATION_PICTURE
// The resource of a donation picture; none by default.
#define TAMRIX_ABOUT_DONATION_PICTURE ""
#endif
inline constexpr const char* DonationPicture = TAMRIX_ABOUT_DONATION_PICTURE;
// What the program is built with: platform, language, toolkit.
inline constexpr const char* Runtime = "Linux · C++20 · Qt 6";

} // namespace Ostrane::Windows::AboutFacts
