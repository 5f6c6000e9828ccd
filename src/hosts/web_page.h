// The page the web host serves and its script: web_page.html and web_page.js beside this
// file, put into the program by the build.
#pragma once

#include <string_view>

extern const std::string_view WebPageHtml;
extern const std::string_view WebPageScript;
