-- The framework's own sprites: the shadow under every actor and the parts of the order bubble
-- with its heart and mood icons. Drawn from tools/uiart/data/hst/.
Sprites =
{
	{ Name = "shadow", ImageFile = "hst/shadow.png", SpriteC = 1 },
	{ Name = "bubble_body", ImageFile = "hst/bubble_body.png", SpriteC = 1 },
	{ Name = "bubble_tail", ImageFile = "hst/bubble_tail.png", SpriteC = 1 },
	{ Name = "bubble_heart", ImageFile = "hst/bubble_heart.png", SpriteC = 1 },
	{ Name = "emote_happy", ImageFile = "hst/emote_happy.png", SpriteC = 1 },
	{ Name = "emote_agitated", ImageFile = "hst/emote_agitated.png", SpriteC = 1 },
	{ Name = "emote_angry", ImageFile = "hst/emote_angry.png", SpriteC = 1 },
}
