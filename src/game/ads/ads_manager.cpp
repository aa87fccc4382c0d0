/*
 * Passes the authored project id and test flag to the advertising service, asks it for ads, and
 * after each step copies the null service's counters into the fields.
 */
#include "game/ads/ads_manager.h"

#include <algorithm>
#include <cctype>

#include "platform/ads/ads.h"
#include "platform/core/handles.h"

namespace game {

void AdsManager::awake() {
  eng::claim_handle(am, this);
  show_counts();
}

void AdsManager::start() {
  eng::Ads::of(engine()).service().start(projectID, Testmode);
  show_counts();
}

void AdsManager::DisplayIAd() {
  eng::Ads::of(engine()).service().show();
  show_counts();
}

void AdsManager::show_counts() {
  const eng::NullAdService* s = eng::Ads::of(engine()).null_service();
  serviceStarts = s ? s->starts() : 0;
  adRequests = s ? s->requests() : 0;
}

void AdsManager::validate(std::vector<std::string>& problems) const {
  // isdigit is undefined for negative char values, hence the unsigned char. An empty id passes
  // all_of and is caught by the size.
  bool digits = std::all_of(projectID.begin(), projectID.end(),
                            [](unsigned char c) { return std::isdigit(c) != 0; });
  if (projectID.size() != 7 || !digits)
    problems.push_back("AdsManager.projectID must be seven digits, not \"" + projectID + "\"");
}

ENG_REGISTER_COMPONENT(AdsManager);

}  // namespace game
