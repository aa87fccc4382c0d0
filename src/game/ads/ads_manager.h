// Starts the advertising service and shows an ad on request.
#pragma once

#include <string>

#include "platform/core/engine.h"

namespace game {

class AdsManager : public eng::Component {
  ENG_COMPONENT(AdsManager)
 public:
  static inline eng::Ref<AdsManager> am;

  std::string projectID = "3867214";  // the service's game identifier, seven digits
  bool Testmode = true;
  // What the null service has been asked so far in this run (the dump shows them); they
  // follow the service and any value written into them is overwritten. Zero when another
  // service is in use.
  int serviceStarts = 0;
  int adRequests = 0;

  template <class V>
  void fields(V& v) {
    v("projectID", projectID);
    v("Testmode", Testmode);
    v("serviceStarts", serviceStarts);
    v("adRequests", adRequests);
  }

  void awake() override;
  void start() override;
  void validate(std::vector<std::string>& problems) const override;

  // Asks the service for an ad in its default placement; uses nothing of this instance
  // but the service, so it works from any scene.
  void DisplayIAd();

 private:
  void show_counts();
};

}  // namespace game
