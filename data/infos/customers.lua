-- The kinds of customer group: who comes, what they ask for and where they are served. Their
-- icons are drawn from tools/uiart/data/ui_img/customers/.
Customers =
{
	{ Name = "walkin", MinSize = 1, MaxSize = 2, Actors = "customer_anna,customer_ben",
	  Requests = "shampoo,towel", Likes = "conditioner", WaitCycle = 40.0, WorkCycle = 8.0,
	  ServiceProps = "wash_table[1]", Logic = "basic[1]", Icon = "ui_img/customers/walkin.png" },
	{ Name = "takeout", Actors = "customer_ben", Requests = "shampoo", WaitCycle = 35.0,
	  ServiceProps = "takeout_counter[1]", Logic = "takeout[1]", LowPatienceThreshold = 1 },
	-- The chapter's clients order services at the wash chairs; the service they draw brings its
	-- own customer logic (services.lua), the Logic here stands in where it cannot. A single
	-- client takes one chair.
	{ Name = "single", MinSize = 1, MaxSize = 1, Actors = "girl_01,girl_02,girl_03",
	  Requests = "env1_shampoo,env1_towel", WaitCycle = 75.0, WorkCycle = 8.0,
	  ServiceProps = "env1_wash_chair[1]", Logic = "basic[1]", Icon = "ui_img/customers/client.png" },
	-- From day 3 a client may come straight for a treatment at one of the day's stations, so that
	-- the day's new treatments come often, not only after a wash: the later the station came to
	-- the salon, the more often she picks it.
	{ Name = "regular", MinSize = 1, MaxSize = 1, Actors = "girl_01,girl_02,girl_03",
	  Requests = "env1_shampoo,env1_towel", WaitCycle = 75.0, WorkCycle = 8.0,
	  ServiceProps = "env1_facilitator_haircut[1],env1_nail_table[2],env1_facial_bed[8],env1_makeup_mirror[12]",
	  Logic = "basic[1]", Icon = "ui_img/customers/client.png" },
	-- Two friends come together and share one station with two seats; they wait a little
	-- longer, as they have each other to talk to.
	{ Name = "pair", MinSize = 2, MaxSize = 2, Actors = "girl_01,girl_02,girl_03",
	  Requests = "env1_shampoo,env1_towel", WaitCycle = 80.0, WorkCycle = 8.0,
	  ServiceProps = "env1_wash_chair[1]", Logic = "basic[1]", Icon = "ui_img/customers/pair.png" },
	-- The elderly lady walks slowly, takes longer under the basin and runs out of patience
	-- sooner: her mood turns with three hearts left, not two.
	{ Name = "granny", MinSize = 1, MaxSize = 1, Actors = "granny_01",
	  Requests = "env1_shampoo,env1_towel", WaitCycle = 65.0, WorkCycle = 10.0, LowPatienceThreshold = 3,
	  ServiceProps = "env1_wash_chair[1]", Logic = "basic[1]", Icon = "ui_img/customers/granny.png" },
}
