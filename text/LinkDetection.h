#pragma once
// Measures of web and mail addresses written in page text.
#include <cstdint>

// Length of an address body from text (n values), c the character before
// its marker; trailing sentence punctuation and an unbalanced closing
// bracket are left out.
int UrlRunLength(const uint32_t *text, int n, uint32_t c);
// Length of a mail local part ending at text[p], counted back to text[bound].
int MailLocalPartLength(const uint32_t *text, int bound, int p);
// Length of a mail domain from text[s] (n values in all).
int MailDomainLength(const uint32_t *text, int n, int s);
