#pragma once
#include "Animator.h"
#include "BalanceShake.h"
#include "PriceTag.h"
#include "Registry.h"
#include "ShopSounds.h"
#include "Ui.h"

#include <string>
#include <vector>

class TextPro;

// The character shop: browses the characters, buys one for 10 coins and
// chooses the one to play; the description types itself out in the
// player's language. Everything it changes is stored at once.
class ChangeCharacterPanel : public eng::Behaviour<ChangeCharacterPanel> {
  public:
    eng::Ref<eng::Animator> PanelAnimator;
    int ChoosedCharacter = 0;
    int id = 0;
    int Coins = 0;
    int Language = 0;
    std::vector<int> BoughtedCharacters = {0, 0, 0};
    eng::Ref<eng::Image> CharacterPreview;
    eng::Sprites Characters;
    eng::Ref<eng::Text> ChooseButtonText;
    eng::Ref<TextPro> txtPro;
    eng::Ref<eng::Text> CoinsCounter;
    ShopSounds sounds;
    eng::Ref<BalanceShake> CoinsShake; // the balance shakes when too few coins refuse a purchase
    eng::Ref<PriceTag> ActionPriceTag; // the action button looks out of reach while the coins fall short

    static constexpr int kPrice = 10;

    void DeclareFields(eng::FieldVisitor& f) override;
    static void DeclareOperations(eng::OperationList<ChangeCharacterPanel>& ops);
    bool Validate(std::string& error) override;

    void OnCreate() override;
    void Update() override;

    void Initialize();
    void Next();
    void Back();
    void Choose();
    void ChangeAnim(int index);

  private:
    // The language the labels were last written in: a language switch redraws them.
    int shownLanguage_ = 0;
    int CharacterCount() const { return static_cast<int>(BoughtedCharacters.size()); }
    void WriteCoins();
    // Whether the action button offers a purchase, as its label was last written.
    bool offersPurchase_ = false;
    void ShowPrice();
};
