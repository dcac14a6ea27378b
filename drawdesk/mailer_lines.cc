/*
 * Turns one board's MailerBoard into text for binkd.cfg, with a separate check of whether its
 * fields fit there. BinkdLinesText tests nothing itself, so a caller needs an empty answer from
 * MailerLinesProblem first. Both branch on `hub`, which decides whether a host or an exchange
 * command matters.
 */
#include "drawdesk/mailer_lines.h"

namespace {

std::string Slashed(const std::string& folder) {
  return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

std::string FieldProblem(const std::string& what, const std::string& value) {
  if (value.empty()) return what + " is missing";
  if (value.find_first_of(" \t\"'#") != std::string::npos)
    return what + " '" + value + "' holds a blank, a quote or a '#', which a binkd line cannot take";
  return "";
}

}  // namespace

std::string MailerLinesProblem(const MailerBoard& b) {
  std::string p = FieldProblem("this board's FTN address", b.address);
  for (const MailerLink& l : b.links) {
    // The first problem found is the one reported; later fields and links are not looked at.
    if (!p.empty()) break;
    const std::string link = "link " + l.board + ": ";
    for (auto [what, value] : {std::pair<std::string, std::string>{"the FTN address", l.address},
                               {"the password", l.password},
                               {"the inbound box", l.inbound},
                               {"the outbound box", l.outbound}}) {
      p = FieldProblem(link + what, value);
      if (!p.empty()) break;
    }
    // An empty host is allowed and printed as "-"; the hub never prints a host, so there it is not
    // checked.
    if (p.empty() && !b.hub && !l.host.empty()) p = FieldProblem(link + "the host", l.host);
  }
  // Blanks are fine here because the command is printed between quotes; a quote inside would end
  // it early.
  if (p.empty() && b.hub && b.exchange.find('"') != std::string::npos)
    p = "the exchange command holds a quote, which binkd's exec line cannot take";
  return p;
}

std::string BinkdLinesText(const MailerBoard& b) {
  std::string out = "# League " + b.league + ", board " + b.board + " (" + b.address + ", " +
                    (b.hub ? "the hub" : "a member") + "): binkd.cfg lines.\n";
  out += "# binkd.cfg must also say: address " + b.address + ", and a domain line for its zone.\n";
  out += "# Files from a node without a password are destroyed: nothing unchecked reaches a box.\n";
  out += "skip unsecure !0 *\n";
  for (const MailerLink& l : b.links) {
    out += "# " + l.board + "\n";
    // Fields go by position, outbound box before inbound: a hub's link may read "node 1:100/2 -md
    // - pw h /out /in".
    out += "node " + l.address + " -md " + (b.hub || l.host.empty() ? std::string("-") : l.host) + " " + l.password +
           " " + (b.hub ? "h" : "c") + " " + l.outbound + " " + l.inbound + "\n";
  }
  if (b.hub && !b.exchange.empty()) {
    out += "# The exchange runs after each session that brought a packet (it waits for the round's lock).\n";
    for (const MailerLink& l : b.links) out += "exec \"" + b.exchange + "\" " + Slashed(l.inbound) + "*\n";
  }
  return out;
}
