-- The framework's own sprites: the shadow under every actor, the parts of the order bubble
-- with its heart, mood and prompt icons and the coins over the items a group likes, the mini
-- timers' dials, fill and hands, the salon's item pictures, the hint arrow that points at
-- the next prop to click, the frame of the HUD's inventory slots and the counts over the
-- supplies (ui_refill_0..9). Drawn from tools/uiart/data/hst/.
Sprites =
{
	{ Name = "shadow", ImageFile = "hst/shadow.png", SpriteC = 1 },
	{ Name = "bubble_body", ImageFile = "hst/bubble_body.png", SpriteC = 1 },
	{ Name = "bubble_tail", ImageFile = "hst/bubble_tail.png", SpriteC = 1 },
	{ Name = "bubble_heart", ImageFile = "hst/bubble_heart.png", SpriteC = 1 },
	{ Name = "emote_happy", ImageFile = "hst/emote_happy.png", SpriteC = 1 },
	{ Name = "emote_agitated", ImageFile = "hst/emote_agitated.png", SpriteC = 1 },
	{ Name = "emote_angry", ImageFile = "hst/emote_angry.png", SpriteC = 1 },
	{ Name = "emote_prompt", ImageFile = "hst/emote_prompt.png", SpriteC = 1 },
	{ Name = "coin1", ImageFile = "hst/coin1.png", SpriteC = 1 },
	{ Name = "coin2", ImageFile = "hst/coin2.png", SpriteC = 1 },
	{ Name = "coin3", ImageFile = "hst/coin3.png", SpriteC = 1 },
	{ Name = "coin4", ImageFile = "hst/coin4.png", SpriteC = 1 },
	{ Name = "minitimer_empty", ImageFile = "hst/minitimer_empty.png", SpriteC = 1 },
	{ Name = "minitimer_full", ImageFile = "hst/minitimer_full.png", SpriteC = 1 },
	{ Name = "minitimer_hand", ImageFile = "hst/minitimer_hand.png", SpriteC = 1 },
	{ Name = "timer2_empty", ImageFile = "hst/timer2_empty.png", SpriteC = 1 },
	{ Name = "timer2_hand", ImageFile = "hst/timer2_hand.png", SpriteC = 1 },
	{ Name = "item_shampoo", ImageFile = "hst/item_shampoo.png", SpriteC = 1 },
	{ Name = "item_towel", ImageFile = "hst/item_towel.png", SpriteC = 1 },
	{ Name = "item_conditioner", ImageFile = "hst/item_conditioner.png", SpriteC = 1 },
	{ Name = "item_hair_care", ImageFile = "hst/item_hair_care.png", SpriteC = 1 },
	{ Name = "item_tint", ImageFile = "hst/item_tint.png", SpriteC = 1 },
	{ Name = "item_developer", ImageFile = "hst/item_developer.png", SpriteC = 1 },
	{ Name = "item_hair_dye", ImageFile = "hst/item_hair_dye.png", SpriteC = 1 },
	{ Name = "arrow_move_down", ImageFile = "hst/arrow_move_down.png", SpriteC = 1 },
	{ Name = "hud_slot", ImageFile = "hst/hud_slot.png", SpriteC = 1 },
	-- The customer bubble's frames and payment pictures (tools/uiart/data/hud/), and the emotes
	-- under the names the scripts give them ("emote[happy]").
	{ Name = "bubble_frame", ImageFile = "hud/bubble_frame.png", SpriteC = 1 },
	{ Name = "bubble_emote", ImageFile = "hud/bubble_emote.png", SpriteC = 1 },
	{ Name = "payment1", ImageFile = "hud/payment1.png", SpriteC = 1 },
	{ Name = "payment2", ImageFile = "hud/payment2.png", SpriteC = 1 },
	{ Name = "payment3", ImageFile = "hud/payment3.png", SpriteC = 1 },
	{ Name = "payment4", ImageFile = "hud/payment4.png", SpriteC = 1 },
	{ Name = "happy", ImageFile = "hst/emote_happy.png", SpriteC = 1 },
	{ Name = "angry", ImageFile = "hst/emote_angry.png", SpriteC = 1 },
	{ Name = "ui_refill_0", ImageFile = "hst/ui_refill_0.png", SpriteC = 1 },
	{ Name = "ui_refill_1", ImageFile = "hst/ui_refill_1.png", SpriteC = 1 },
	{ Name = "ui_refill_2", ImageFile = "hst/ui_refill_2.png", SpriteC = 1 },
	{ Name = "ui_refill_3", ImageFile = "hst/ui_refill_3.png", SpriteC = 1 },
	{ Name = "ui_refill_4", ImageFile = "hst/ui_refill_4.png", SpriteC = 1 },
	{ Name = "ui_refill_5", ImageFile = "hst/ui_refill_5.png", SpriteC = 1 },
	{ Name = "ui_refill_6", ImageFile = "hst/ui_refill_6.png", SpriteC = 1 },
	{ Name = "ui_refill_7", ImageFile = "hst/ui_refill_7.png", SpriteC = 1 },
	{ Name = "ui_refill_8", ImageFile = "hst/ui_refill_8.png", SpriteC = 1 },
	{ Name = "ui_refill_9", ImageFile = "hst/ui_refill_9.png", SpriteC = 1 },
}
